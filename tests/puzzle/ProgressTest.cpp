/*
 * Checks how puzzle progress is written as text, read back and applied to a puzzle. One saved key
 * lists the pieces at home, and a second with the suffix _Positions lists the others with place
 * and turn. The first tests exercise the text functions alone; the rest go through SaveProgress,
 * LoadProgress and ResetProgress with the preferences in between. Loading places the pieces at
 * once but rebuilds groups a tenth of a second later, so tests that look at groups must run the
 * engine first.
 */
#include <cmath>

#include "PuzzleTestSupport.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/puzzle/engine/PuzzleProgressText.h"

namespace puzzle_test {
namespace {

namespace text = game::PuzzleProgressText;

struct Progress : PuzzleFixture {};

TEST(ProgressText, FloatsInTheGeneralFormatWithSevenDigits) {
    // Seven significant digits are kept, so 12345678 is rounded to 1.234568E+07. Exponents appear
    // from 1E+07 upwards and for 1.5E-05, while 0.0001 is still written out. Negative zero loses
    // its sign.
    struct Case {
        float value;
        char separator;
        const char* written;
    } cases[] = {
        {-4.25f, '.', "-4.25"},
        {1.5f, '.', "1.5"},
        {-0.004f, '.', "-0.004"},
        {90.0f, '.', "90"},
        {0.1f, '.', "0.1"},
        {0.0001f, '.', "0.0001"},
        {1.5e-05f, '.', "1.5E-05"},
        {1234567.0f, '.', "1234567"},
        {12345678.0f, '.', "1.234568E+07"},
        {-6.2f, ',', "-6,2"},
        {0.0f, '.', "0"},
        {-0.0f, '.', "0"},
        {1.0f / 3.0f, '.', "0.3333333"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::FormatFloat(c.value, c.separator), c.written) << c.value;
        float back = 0;
        // The parser is not told the separator, so it has to accept both the point and the comma.
        // The tolerance scales with the value: 12345678 comes back as 12345680, which is 2 off
        // where about 12 is allowed. Zero must come back exactly.
        ASSERT_TRUE(text::ParseFloat(c.written, back)) << c.written;
        EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-6f) << c.written;
    }
}

TEST(ProgressText, ReadersKeepTheGoodEntriesAndNameTheBadOnes) {
    // An entry counts only once its bar is there, so a text cut off in the middle of a number
    // cannot yield a wrong id. An empty entry, a leading space, a sign or a number too large for
    // an int makes the entry bad, and reading goes on after it.
    struct Case {
        const char* text;
        std::vector<int> ids;
        std::vector<std::string> bad;
    } inPlace[] = {
        {"", {}, {}},
        {"0|1|5|", {0, 1, 5}, {}},
        {"0|1|5", {0, 1}, {}},  // what follows the last bar is not an entry
        {"0|x|2|", {0, 2}, {"x"}},
        {"|3|", {3}, {""}},
        {"-1|4|", {4}, {"-1"}},  // a negative id would pick a random piece
        {"99999999999|1|", {1}, {"99999999999"}},
        {" 2|", {}, {" 2"}},
    };
    for (const auto& c : inPlace) {
        auto r = text::ReadInPlace(c.text);
        EXPECT_EQ(r.ids, c.ids) << c.text;
        EXPECT_EQ(r.badEntries, c.bad) << c.text;
    }

    // A loose entry needs exactly five fields: id, x, y, z and turn. One bad field rejects the
    // whole entry, including values that are not finite; 1e39 is past the range of a float and
    // counts as such.
    struct Loose {
        const char* text;
        std::vector<int> ids;
        std::vector<std::string> bad;
    } loose[] = {
        {"3/-4.25/1.5/-0.004/90|", {3}, {}},
        {"3/-4,25/1,5/-0,004/90|", {3}, {}},  // written under a comma locale
        {"1/2/3|4/1/2/3/0|", {4}, {"1/2/3"}},
        {"1/1/2/3/4/5|", {}, {"1/1/2/3/4/5"}},
        {"x/1/2/3/4|2/0/0/0/0|", {2}, {"x/1/2/3/4"}},
        {"1/nan/0/0/0|1/inf/0/0/0|1/1e39/0/0/0|", {}, {"1/nan/0/0/0", "1/inf/0/0/0", "1/1e39/0/0/0"}},
        {"1/1..2/0/0/0|1/1,2.5/0/0/0|1//0/0/0|", {}, {"1/1..2/0/0/0", "1/1,2.5/0/0/0", "1//0/0/0"}},
        {"5/1.5E-05/2/3/270|", {5}, {}},
    };
    for (const auto& c : loose) {
        auto r = text::ReadLoose(c.text);
        std::vector<int> ids;
        for (auto& e : r.pieces) ids.push_back(e.id);
        // Only ids are compared here. The numbers behind them are checked by the tests that load a
        // puzzle.
        EXPECT_EQ(ids, c.ids) << c.text;
        EXPECT_EQ(r.badEntries, c.bad) << c.text;
    }
}

TEST_F(Progress, TwoByTwoWithTwoPiecesHome) {
    auto* p = MakePuzzle(2, 2, "Puzzle_2x2");
    p->MovePiece(1, {-6.2f, 0.75f, -0.002f}, false, 0);
    p->MovePiece(2, {5.5f, -1.25f, -0.003f}, false, 0);
    p->pieces[2]->transform->SetLocalEulerAngles({0, 0, 270});
    p->SaveProgress("Puzzle_2x2");
    // Pieces 1 and 2 were moved, so 0 and 3 make up the home list. Every piece is in exactly one
    // of the two texts.
    EXPECT_EQ(PlayerPrefs::GetString("Puzzle_2x2"), "0|3|");
    EXPECT_EQ(PlayerPrefs::GetString("Puzzle_2x2_Positions"), "1/-6.2/0.75/-0.002/0|2/5.5/-1.25/-0.003/270|");

    p->enablePositionSaving = false;
    // The key from the first save is deleted so that its absence afterwards shows that the second
    // save did not write it.
    PlayerPrefs::DeleteKey("Puzzle_2x2_Positions");
    p->SaveProgress("Puzzle_2x2");
    EXPECT_FALSE(PlayerPrefs::HasKey("Puzzle_2x2_Positions"));
}

TEST_F(Progress, QuitAndStartAgainRestoresPlacesTurnsAndGroups) {
    {
        auto* p = MakePuzzle(3, 2, "Puzzle_Restore");
        p->randomizeRotation = true;
        p->MovePiece(0, {-5, 1, -0.001f}, false, 0);  // 0 and 1 joined, turned 90
        // Piece 1 belongs one unit to the right of piece 0. Turned by 90 that offset (1, 0)
        // becomes (0, 1), so (-5, 2) above (-5, 1) is the joined position.
        p->MovePiece(1, {-5, 2, -0.002f}, false, 0);
        p->MovePiece(4, {6, -2, -0.005f}, false, 0);
        p->pieces[0]->transform->SetLocalEulerAngles({0, 0, 90});
        p->pieces[1]->transform->SetLocalEulerAngles({0, 0, 90});
        ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));
        p->pieces[4]->transform->SetLocalEulerAngles({0, 0, 180});
        p->SaveProgress("Puzzle_Restore");
        // The first puzzle is destroyed at once, so the second one can get its state only from the
        // preferences.
        engine.DestroyImmediate(&p->gameObject());
    }
    auto* p = MakePuzzle(3, 2, "Puzzle_Restore");
    p->randomizeRotation = true;
    p->LoadProgress("Puzzle_Restore");
    EXPECT_EQ(p->movedPieces, (std::vector<int>{0, 1, 4}));
    for (int id : {2, 3, 5}) EXPECT_EQ(p->pieces[id]->transform->localPosition(), p->pieces[id]->startPosition);
    EXPECT_NEAR(Centre(*p, 4).x, 6, 1e-4);
    EXPECT_NEAR(Centre(*p, 4).y, -2, 1e-4);
    EXPECT_NEAR(Mathf::DeltaAngle(p->pieces[4]->transform->eulerAngles().z, 180), 0, 1e-3);
    // Inside a group the pieces have no turn of their own, as the group carries it. Getting 90
    // back shows that the save takes the group's turn into account.
    EXPECT_NEAR(Mathf::DeltaAngle(p->pieces[0]->transform->eulerAngles().z, 90), 0, 1e-3);
    // Loading moves pieces by id but must not leave one of them held.
    EXPECT_EQ(p->currentPiece, -1);

    // groups come back after a tenth of a second, not before
    EXPECT_EQ(p->pieces[0]->transform->parent(), &p->transform());
    engine.RunFor(0.05f, kFrame);
    EXPECT_EQ(p->pieces[0]->transform->parent(), &p->transform());
    engine.RunFor(0.1f, kFrame);
    Transform* g = p->pieces[0]->transform->parent();
    ASSERT_NE(g, &p->transform());
    EXPECT_EQ(p->pieces[1]->transform->parent(), g);
    // Pieces 0 and 1 are out of place too, but they are grouped again, which leaves 4 as the only
    // loose one.
    EXPECT_EQ(p->ungroupedPieces, (std::vector<int>{4}));
}

TEST_F(Progress, DamagedSavedTextsLoseOnlyTheDamagedEntries) {
    auto* p = MakePuzzle(3, 1, "Puzzle_Damaged");
    PlayerPrefs::SetString("Puzzle_Damaged", "0|zz|");
    // Piece 1 is readable with commas, and piece 2 has a word where x should be. Id 7 is well
    // formed, so the reader lets it through and the move has to turn it down, as the last id is 2.
    PlayerPrefs::SetString("Puzzle_Damaged_Positions", "1/4,5/2,5/-0,002/0|2/oops/0/0/0|7/1/1/1/0|");
    auto cap = LogCapture::Start();
    p->LoadProgress("Puzzle_Damaged");
    EXPECT_TRUE(
        cap->Contains("Saved puzzle progress under \"Puzzle_Damaged\" has an entry that is not readable, "
                      "skipped: \"zz\""));
    EXPECT_TRUE(
        cap->Contains("Saved puzzle progress under \"Puzzle_Damaged_Positions\" has an entry that is not "
                      "readable, skipped: \"2/oops/0/0/0\""));
    // an id past the last piece is reported by the move and changes nothing
    EXPECT_TRUE(cap->Contains("<color=red>WARNING</color>: No suitable piece for returning (all in place or grouped)"));
    cap->Stop();
    EXPECT_EQ(p->movedPieces, (std::vector<int>{1}));
    EXPECT_NEAR(Centre(*p, 1).x, 4.5f, 1e-4);
    EXPECT_NEAR(Centre(*p, 1).y, 2.5f, 1e-4);
    engine.RunFor(0.3f, kFrame);  // the regrouping runs over what was restored
    EXPECT_EQ(p->ungroupedPieces, (std::vector<int>{1})) << "the lone restored piece stays ungrouped";
    EXPECT_NEAR(Centre(*p, 1).x, 4.5f, 1e-4);
    EXPECT_EQ(p->pieces[0]->transform->localPosition(), p->pieces[0]->startPosition);
    // Piece 2 is in neither list once its entry is skipped, so it stays in the picture where the
    // new puzzle had it.
    EXPECT_EQ(p->pieces[2]->transform->localPosition(), p->pieces[2]->startPosition) << "the unreadable entry";
}

TEST_F(Progress, AnEmptyListRestoresNothingAndDoesNotRegroup) {
    auto* p = MakePuzzle(2, 1, "Puzzle_Empty");
    PlayerPrefs::SetString("Puzzle_Empty", "");
    p->LoadProgress("Puzzle_Empty");
    // Regrouping is a delayed call, so nothing pending means that it was not scheduled. A key that
    // was never saved is a different case and is logged below.
    EXPECT_FALSE(p->IsInvoking());
    EXPECT_TRUE(p->movedPieces.empty());

    auto cap = LogCapture::Start();
    p->LoadProgress("Puzzle_Never_Saved");
    EXPECT_TRUE(cap->Contains("No saved data found for: <i>Puzzle_Never_Saved</i>"));
    cap->Stop();
}

TEST_F(Progress, ResetPutsThePictureTogetherAndForgetsTheSave) {
    auto* p = MakePuzzle(2, 2, "Puzzle_Reset");
    p->DecomposePuzzle(false, nullptr);
    // The glides start after 2 s, so at 2.05 s they are still running. The reset then has to deal
    // with moving pieces, a group and two saved keys together.
    engine.RunFor(2.05f, kFrame);  // glides under way
    p->pieces[0]->transform->SetPosition({-5, 3, 0});
    p->pieces[1]->transform->SetPosition({-4, 3, 0});
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));
    p->SaveProgress("Puzzle_Reset");
    p->ResetProgress("Puzzle_Reset");
    EXPECT_FALSE(PlayerPrefs::HasKey("Puzzle_Reset"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Puzzle_Reset_Positions"));
    // Both lists are empty straight after the call, before a frame has run.
    EXPECT_TRUE(p->movedPieces.empty() && p->ungroupedPieces.empty());
    engine.RunFor(1.0f, kFrame);  // no glide pulls a piece away again
    for (auto& piece : p->pieces) {
        EXPECT_EQ(piece->transform->parent(), &p->transform());
        EXPECT_EQ(piece->transform->localPosition(), piece->startPosition);
    }
    // The search includes inactive objects, so a group that was merely switched off would still be
    // found.
    EXPECT_TRUE(p->gameObject().GetComponentsInChildren<PuzzlePieceGroup>(true).empty());
}

}  // namespace
}  // namespace puzzle_test
