/*
 * Runs WebRequest against files in a temporary folder and a local HTTP server, and checks what the
 * request handle reports. A test starts a request with Get or GetTexture, then Wait steps the
 * engine's frames until isDone, and only then are the result, error, bytes or texture read. The
 * frames matter because a finished request becomes visible to the main thread only when one runs.
 * The last test does the reverse: it lets go of the handle and checks that later frames deliver
 * nothing.
 */
#include <gtest/gtest.h>

#include "engine/io/image/ImageCodec.h"
#include "engine/io/web/WebRequest.h"
#include "tests/imaging/TestSupport.h"

using engine::WebRequest;

namespace {

struct WebRequestTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, 7}};
    dvtest::TempFolder temp;
    // PNG is lossless, so a decoded texture can be compared byte for byte with a fresh Pattern(5,
    // 3). The size here and in those checks must change together.
    std::vector<uint8_t> png = engine::ImageCodec::EncodePng(*dvtest::Pattern(5, 3)).bytes;

    // The name goes into the URL unescaped, so it must hold no character that needs escaping, such
    // as a space.
    std::string FileUrl(const std::string& name) { return "file://" + (temp.path() / name).string(); }
    // ASSERT_TRUE returns from this function only. After a timeout the calling test goes on to its
    // own checks.
    void Wait(const std::shared_ptr<WebRequest>& r) {
        ASSERT_TRUE(dvtest::FramesUntil(engine, [&] { return r->isDone(); })) << r->url();
    }
};

}  // namespace

TEST_F(WebRequestTest, ALocalPictureArrivesAtTheStartOfALaterFrame) {
    // The name on disk has a real space while the URL says %20, so the request succeeds only if
    // the path is decoded.
    dvtest::WriteBytes(temp.path() / "a b.png", png);
    auto r = WebRequest::GetTexture("file://" + (temp.path() / "a%20b.png").string());
    // Nothing is visible in the frame that asked, however fast the worker is.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(r->isDone());
    Wait(r);
    ASSERT_TRUE(r->succeeded()) << r->error();
    ASSERT_NE(r->texture(), nullptr);
    EXPECT_EQ(r->texture()->data(), dvtest::Pattern(5, 3)->data());
}

TEST_F(WebRequestTest, CallbacksRunOnTheMainThread) {
    dvtest::WriteBytes(temp.path() / "p.png", png);
    auto r = WebRequest::Get(FileUrl("p.png"));
    // A default id matches no running thread, so the check below also fails when the callback
    // never ran.
    std::thread::id seen;
    // Adding the callback after Get is not too late: no frame has run in between, so the request
    // cannot have ended yet.
    r->OnDone([&](WebRequest&) { seen = std::this_thread::get_id(); });
    Wait(r);
    EXPECT_EQ(seen, std::this_thread::get_id());
    EXPECT_EQ(r->bytes(), png);
}

TEST_F(WebRequestTest, LocationsThatCannotBeReadFailWithTheirOwnReason) {
    // This file can be read but not decoded, which separates DataProcessingError from the
    // ConnectionError of locations that yield no bytes.
    dvtest::WriteBytes(temp.path() / "notes.txt", {'h', 'i'});
    std::filesystem::create_directory(temp.path() / "folder");
    struct Case {
        std::string url;
        WebRequest::Result result;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {FileUrl("missing.png"), WebRequest::Result::ConnectionError, "no such file"},
        {FileUrl("folder"), WebRequest::Result::ConnectionError, "not a regular file"},
        {FileUrl("notes.txt"), WebRequest::Result::DataProcessingError, "not a PNG or JPEG"},
        {"file://relative/picture.png", WebRequest::Result::ConnectionError, "absolute"},
        {"ftp://127.0.0.1/picture.png", WebRequest::Result::ConnectionError, "Unsupported protocol"},
        {"picture.png", WebRequest::Result::ConnectionError, "Malformed"},
        {"", WebRequest::Result::ConnectionError, "Malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::GetTexture(c.url);
        Wait(r);
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->texture(), nullptr);
        EXPECT_NE(r->error().find(c.reason), std::string::npos) << r->error();
    }
}

TEST_F(WebRequestTest, HttpFollowsUpToFiveRedirectsAndReportsStatusErrors) {
    dvtest::LocalHttpServer server;
    server.Set("/pic.png", {200, "Content-Type: image/png\r\n", std::string(png.begin(), png.end())});
    // The chain runs /hop1 to /hop6 and then /pic.png. Starting at /hop2 takes five redirects, the
    // most allowed; starting at /hop1 takes six and fails.
    for (int i = 1; i <= 6; ++i)
        server.Set("/hop" + std::to_string(i),
                   {302, "Location: " + server.Url(i == 6 ? "/pic.png" : "/hop" + std::to_string(i + 1)) + "\r\n", ""});
    // The header declares one byte more than the limit while the body is a single byte, so the
    // size refusal is tested without sending 50 MiB.
    server.Set("/huge", {200, "Content-Length: " + std::to_string(WebRequest::kMaxBytes + 1) + "\r\n", "x"});
    server.Set("/text", {200, "", "<html>no picture</html>"});

    auto ok = WebRequest::GetTexture(server.Url("/hop2"));  // five redirects
    Wait(ok);
    ASSERT_TRUE(ok->succeeded()) << ok->error();
    EXPECT_EQ(ok->texture()->width(), 5);
    // The code is that of the last answer, not the 302 of the hops before it.
    EXPECT_EQ(ok->responseCode(), 200);

    struct Case {
        std::string path;
        WebRequest::Result result;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"/hop1", WebRequest::Result::ConnectionError, "redirects"},
        {"/nothing", WebRequest::Result::ProtocolError, "404"},
        {"/huge", WebRequest::Result::DataProcessingError, "50 MiB"},
        {"/text", WebRequest::Result::DataProcessingError, "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = WebRequest::GetTexture(server.Url(c.path));
        Wait(r);
        EXPECT_EQ(r->result(), c.result);
        EXPECT_NE(r->error().find(c.reason), std::string::npos) << r->error();
    }
}

TEST_F(WebRequestTest, AnUnreachableHostIsAConnectionError) {
    int port;
    {
        dvtest::LocalHttpServer closed;  // a port that was just free and is closed again
        port = closed.port();
    }
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/x.png");
    Wait(r);
    EXPECT_EQ(r->result(), WebRequest::Result::ConnectionError);
    EXPECT_FALSE(r->error().empty());
}

TEST_F(WebRequestTest, DroppingARequestCancelsItWithoutAResult) {
    dvtest::WriteBytes(temp.path() / "p.png", png);
    bool called = false;
    {
        auto r = WebRequest::Get(FileUrl("p.png"));
        // `called` is declared outside the block because the frames below run after the request is
        // gone and the callback refers to it.
        r->OnDone([&](WebRequest&) { called = true; });
    }
    engine.Frames(3);
    EXPECT_FALSE(called);
}
