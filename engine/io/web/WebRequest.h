#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/io/image/ImageCodec.h"

namespace engine {

class Engine;

// One fetch of a location: "http://" and "https://" through libcurl, "file://" for a regular local file. The work
// runs on a worker thread; the result reaches the main thread through Engine::Post, so it becomes visible at the
// start of a later frame, never in the middle of one. Every other scheme is refused.
//
// Keep the request alive until it is done (or drop it to cancel: the destructor stops and joins the worker). A request
// must not outlive the engine it was started under.
class WebRequest {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static constexpr int kMaxRedirects = 5;
    static constexpr long kTimeoutSeconds = 20;
    static constexpr uint64_t kMaxBytes = 50ull * 1024 * 1024;

    // The body as bytes.
    static std::shared_ptr<WebRequest> Get(const std::string& url);
    // The body decoded as a picture (PNG or JPEG) on the worker; a body that is no picture is a DataProcessingError.
    // `options.fitSide` reduces a larger picture while it is decoded.
    static std::shared_ptr<WebRequest> GetTexture(const std::string& url, DecodeOptions options = {});

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    // Main thread. Everything below is valid once isDone() is true.
    bool isDone() const;
    Result result() const;
    bool succeeded() const { return result() == Result::Success; }
    // Plain words for a failure, empty on success.
    const std::string& error() const;
    long responseCode() const;                  // HTTP status, 0 for file:// and for failures before a response
    const std::vector<uint8_t>& bytes() const;  // empty for a picture once it is decoded
    std::shared_ptr<Texture> texture() const;
    // Called on the main thread when the result arrives (at once if it already has).
    void OnDone(std::function<void(WebRequest&)> fn);

    struct Job;  // shared between the request, its worker and the posted hand-over

private:
    WebRequest(std::string url, bool decode, DecodeOptions options = {});
    void Begin();

    std::string url_;
    std::shared_ptr<Job> job_;
    std::thread worker_;
};

}  // namespace engine
