// Regrouping after a load (TryToClampAllGroups) looks for overlapping pieces through a grid of cells about one piece
// wide. These tests hold it to the plain pair-by-pair walk over the list of loose pieces: the same groups, the same
// members in the same order, every placement equal to the last bit, on tables where a grid could go wrong.
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "PuzzleTestSupport.h"

namespace puzzle_test {
namespace {

// The regrouping as the controller describes it: every loose piece against every other one in list order, the
// boxes read afresh each time.
void RegroupPairByPair(PuzzleController& p) {
    const Transform* root = &p.transform();
    for (size_t i = 0; i < p.movedPieces.size(); ++i) {
        const int a = p.movedPieces[i];
        const PuzzlePiecePtr& pa = p.pieces[static_cast<size_t>(a)];
        std::vector<PuzzlePiecePtr> overlapped;
        for (int b : p.movedPieces) {
            if (b == a) continue;
            const PuzzlePiecePtr& pb = p.pieces[static_cast<size_t>(b)];
            const Transform* aParent = pa->transform->parent();
            if (aParent != root && aParent == pb->transform->parent()) continue;
            if (pa->bounds().Intersects(pb->bounds())) overlapped.push_back(pb);
        }
        for (const auto& other : overlapped) PuzzlePieceGroup::MergeGroupsOrPieces(pa, other, p);
    }
    p.CreateUngroupedPiecesList();
}

std::string Bits(Vector3 v) {
    char s[128];
    std::snprintf(s, sizeof s, "(%a %a %a)", v.x, v.y, v.z);
    return s;
}
std::string Bits(Quaternion q) {
    char s[160];
    std::snprintf(s, sizeof s, "(%a %a %a %a)", q.x, q.y, q.z, q.w);
    return s;
}

// The root's children in order: each piece by id with its placement, each group with its placement and members.
std::vector<std::string> Describe(const PuzzleController& p) {
    std::unordered_map<const Transform*, int> idOf;
    for (size_t i = 0; i < p.pieces.size(); ++i) idOf[p.pieces[i]->transform.get()] = static_cast<int>(i);
    auto piece = [&](const Transform* t) {
        return "piece " + std::to_string(idOf.at(t)) + " " + Bits(t->localPosition()) + Bits(t->localRotation()) +
               Bits(t->localScale()) + " at " + Bits(t->position());
    };
    std::vector<std::string> out;
    for (const Transform* child : p.transform().children()) {
        if (idOf.count(child)) {
            out.push_back(piece(child));
            continue;
        }
        std::string line = "group " + Bits(child->localPosition()) + Bits(child->localRotation()) + " members";
        if (auto* g = child->gameObject().GetComponent<PuzzlePieceGroup>())
            for (const auto& m : g->puzzlePieces) line += " " + std::to_string(idOf.at(m->transform.get()));
        out.push_back(line);
        for (const Transform* member : child->children()) out.push_back("  " + piece(member));
    }
    std::string ungrouped = "ungrouped";
    for (int id : p.ungroupedPieces) ungrouped += " " + std::to_string(id);
    out.push_back(ungrouped);
    return out;
}

int GroupCount(const PuzzleController& p) {
    return static_cast<int>(p.gameObject().GetComponentsInChildren<PuzzlePieceGroup>().size());
}

// One table of loose pieces, laid the same way on any puzzle of `columns` x `rows` pieces.
struct Table {
    enum Kind {
        Clusters,  // blocks of 3 x 3 pieces near their picture shape, blocks strewn about, some turned
        Pile,      // every piece somewhere in a small square, turned a little: boxes overlap many others
    };
    Kind kind;
    unsigned seed;
    bool oddPieces;  // a piece listed twice, one far off, one ten times too big, one nowhere (not a number)
};

void Lay(PuzzleController& p, int columns, int rows, const Table& table) {
    std::mt19937 rng(table.seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<int> order(p.pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), rng);

    const int blocksAcross = (columns + 2) / 3;
    std::vector<Vector3> blockAt;
    std::vector<float> blockTurn;
    for (int b = 0; b < blocksAcross * ((rows + 2) / 3); ++b) {
        blockAt.push_back({unit(rng) * 14 - 7, unit(rng) * 14 - 7, 0});
        const float turns[] = {0, 0, 4, 90, 183};
        blockTurn.push_back(turns[static_cast<int>(unit(rng) * 4.999f)]);
    }
    for (int id : order) {
        Vector3 at;
        float turn;
        if (table.kind == Table::Clusters) {
            const int c = id % columns, r = id / columns;
            const int b = (c / 3) + (r / 3) * blocksAcross;
            const Vector3 offset = p.pieces[static_cast<size_t>(id)]->startPosition -
                                   p.pieces[static_cast<size_t>((c / 3) * 3 + (r / 3) * 3 * columns)]->startPosition;
            const float t = blockTurn[static_cast<size_t>(b)] * Mathf::Deg2Rad;
            at = blockAt[static_cast<size_t>(b)] + Vector3{offset.x * std::cos(t) - offset.y * std::sin(t),
                                                           offset.x * std::sin(t) + offset.y * std::cos(t), 0};
            // most pieces within snapping distance of their block, some not
            at.x += (unit(rng) - 0.5f) * 0.7f;
            at.y += (unit(rng) - 0.5f) * 0.7f;
            turn = blockTurn[static_cast<size_t>(b)] + (unit(rng) < 0.2f ? 15.0f : 0.0f);
        } else {
            at = {unit(rng) * 4 - 2, unit(rng) * 4 - 2, 0};
            turn = (unit(rng) - 0.5f) * 30;
        }
        at.z = -0.001f * static_cast<float>(id + 1);
        p.MovePiece(id, at, false, 0);
        p.pieces[static_cast<size_t>(id)]->transform->SetLocalEulerAngles({0, 0, turn});
    }
    if (table.oddPieces) {
        const int twice = p.movedPieces[3], again = p.movedPieces[7];
        p.movedPieces.push_back(twice);
        p.movedPieces.insert(p.movedPieces.begin() + 1, again);
        p.pieces[static_cast<size_t>(order[0])]->transform->SetPosition({1e7f, -1e7f, 0});
        p.pieces[static_cast<size_t>(order[1])]->transform->SetLocalScale({10, 10, 1});
        const float nan = std::numeric_limits<float>::quiet_NaN();
        p.pieces[static_cast<size_t>(order[2])]->transform->SetPosition({nan, 0, 0});
    }
}

struct Regrouping : PuzzleFixture {};

TEST_F(Regrouping, PiecesTouchingOnCellBordersAllJoin) {
    // Pieces one unit wide laid edge to edge in their picture shape, edges on whole units: each box only touches
    // its neighbours', exactly where one cell of the grid ends and the next begins, at negative places too.
    struct Case {
        Vector3 corner;
    } cases[] = {{{-7, 3, 0}}, {{3, 0, 0}}, {{-2, -1, 0}}, {{0.25f, 0.5f, 0}}};
    int n = 0;
    for (const auto& c : cases) {
        auto* grid = MakePuzzle(4, 3, "Puzzle_Border_" + std::to_string(n));
        auto* plain = MakePuzzle(4, 3, "Puzzle_BorderPlain_" + std::to_string(n++));
        for (auto* p : {grid, plain})
            for (int id = 5; id >= 0; --id)  // the list out of id order
                for (int other : {id, id + 6})
                    p->MovePiece(other, c.corner + p->pieces[other]->startPosition, false, 0);
        grid->TryToClampAllGroups();
        RegroupPairByPair(*plain);
        engine.Frame(kFrame);  // absorbed groups leave
        EXPECT_EQ(GroupCount(*grid), 1) << "corner " << c.corner.x << ", " << c.corner.y;
        EXPECT_TRUE(grid->ungroupedPieces.empty());
        EXPECT_EQ(Describe(*grid), Describe(*plain));
    }
}

TEST_F(Regrouping, SameGroupsAndPlacementsAsThePairByPairWalk) {
    const Table tables[] = {
        {Table::Clusters, 1, false}, {Table::Clusters, 2, true}, {Table::Clusters, 3, false},
        {Table::Pile, 4, false},     {Table::Pile, 5, true},
    };
    for (const auto& table : tables) {
        const std::string name = "Puzzle_Regroup_" + std::to_string(table.seed);
        auto* grid = MakePuzzle(12, 9, name);
        auto* plain = MakePuzzle(12, 9, name + "_plain");
        Lay(*grid, 12, 9, table);
        Lay(*plain, 12, 9, table);
        ASSERT_EQ(grid->movedPieces, plain->movedPieces);
        grid->TryToClampAllGroups();
        RegroupPairByPair(*plain);
        engine.Frame(kFrame);
        if (table.kind == Table::Clusters) {
            EXPECT_GE(GroupCount(*grid), 5) << "seed " << table.seed;
        }
        EXPECT_EQ(Describe(*grid), Describe(*plain)) << "seed " << table.seed;
    }
}

}  // namespace
}  // namespace puzzle_test
