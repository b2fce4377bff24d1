/*
 * Fetches one http, https or file address on a worker thread and hands the result to the engine's
 * main thread. Get and GetTexture build the request and call Begin, which starts Work; Work reads
 * or downloads, decodes if asked, and Deliver posts a task that marks the job done and runs the
 * callbacks. What both threads touch lives in the Job, held by shared_ptr so that a posted task
 * can still use it after the request is gone. The accessors show empty values until the job is
 * done.
 */
#include "engine/io/web/WebRequest.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/io/image/ImageCodec.h"
#include "engine/scene/Engine.h"

namespace engine {

struct WebRequest::Job {
    std::string url;
    bool decode = false;
    DecodeOptions options;
    Engine* engine = nullptr;
    // Set by the destructor and polled by the worker while it runs, hence atomic; the result
    // fields are handed over by the post instead.
    std::atomic<bool> cancelled{false};

    // Written by the worker before it posts, read on the main thread after the post has run.
    Result result = Result::InProgress;
    std::string error;
    long responseCode = 0;
    std::vector<uint8_t> bytes;
    std::shared_ptr<Texture> texture;

    // Main thread only.
    bool done = false;
    std::vector<std::function<void(WebRequest&)>> callbacks;
    // Cleared by the destructor, so a task posted earlier but run later finds null and skips the
    // callbacks.
    WebRequest* owner = nullptr;
};

namespace {

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "file:///a/b%20c.png" and "file://localhost/a/b.png" name /a/b c.png.
bool FilePathOf(const std::string& url, std::string& path, std::string& error) {
    std::string rest = url.substr(7);
    if (StartsWith(Lower(rest), "localhost/")) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') {
        error = "file location must be absolute (file:///folder/picture.png): " + url;
        return false;
    }
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i) {
        // %20 is read as hex 20 and becomes a space. A percent sign without two hex digits after
        // it is copied as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path.push_back(static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    // %00 decodes to a NUL, at which C file functions would cut the path short.
    if (path.find('\0') != std::string::npos) {
        error = "file location contains a NUL character";
        return false;
    }
    return true;
}

void ReadLocalFile(WebRequest::Job& job) {
    std::string path;
    if (!FilePathOf(job.url, path, job.error)) {
        job.result = WebRequest::Result::ConnectionError;
        return;
    }
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        job.result = WebRequest::Result::ConnectionError;
        job.error = "Cannot open file: no such file " + path;
        return;
    }
    // Keeps out folders, and pipes or devices, whose size says nothing and whose reading could
    // block.
    if (!std::filesystem::is_regular_file(status)) {
        job.result = WebRequest::Result::ConnectionError;
        job.error = "Cannot open file: not a regular file " + path;
        return;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > WebRequest::kMaxBytes) {
        job.result = WebRequest::Result::DataProcessingError;
        job.error = ec ? "Cannot read file " + path
                       : "File is larger than " + std::to_string(WebRequest::kMaxBytes >> 20) + " MiB: " + path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        job.result = WebRequest::Result::ConnectionError;
        job.error = "Cannot open file " + path;
        return;
    }
    job.bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(job.bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(in.gcount()) != size) {
        job.bytes.clear();
        job.result = WebRequest::Result::ConnectionError;
        job.error = "Cannot read file " + path;
        return;
    }
    job.result = WebRequest::Result::Success;
}

// libcurl calls this on the worker for each piece of the body, always with 1 as the ignored size,
// so n is the byte count. The running total catches bodies whose length was not announced.
size_t CollectBody(char* data, size_t, size_t n, void* user) {
    auto* job = static_cast<WebRequest::Job*>(user);
    if (job->bytes.size() + n > WebRequest::kMaxBytes) return 0;  // aborts the transfer with a write error
    job->bytes.insert(job->bytes.end(), data, data + n);
    return n;
}

// libcurl calls this regularly during a transfer, and a non-zero return aborts it. That is how a
// destroyed request ends its download early.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<WebRequest::Job*>(user)->cancelled.load() ? 1 : 0;
}

void Download(WebRequest::Job& job) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        job.result = WebRequest::Result::ConnectionError;
        job.error = "Cannot start the download";
        return;
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    // libcurl must not use signals for timeouts here, because this runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(WebRequest::kMaxRedirects));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, WebRequest::kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(WebRequest::kMaxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "dovrelle");

    CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &job.responseCode);
    curl_easy_cleanup(curl);

    // A write error is taken as the size limit, as that is when CollectBody refuses data.
    if (rc == CURLE_WRITE_ERROR || rc == CURLE_FILESIZE_EXCEEDED) {
        job.result = WebRequest::Result::DataProcessingError;
        job.error = "Download is larger than " + std::to_string(WebRequest::kMaxBytes >> 20) + " MiB";
    } else if (rc == CURLE_TOO_MANY_REDIRECTS) {
        job.result = WebRequest::Result::ConnectionError;
        job.error = "Too many redirects (more than " + std::to_string(WebRequest::kMaxRedirects) + ")";
    } else if (rc != CURLE_OK) {
        job.result = WebRequest::Result::ConnectionError;
        job.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    } else if (job.responseCode >= 400) {
        job.result = WebRequest::Result::ProtocolError;
        job.error = "HTTP/1.1 " + std::to_string(job.responseCode) + " error";
    } else {
        job.result = WebRequest::Result::Success;
    }
    if (job.result != WebRequest::Result::Success) job.bytes.clear();
}

// After success `bytes` is empty and the picture is in `texture`. Swapping with a temporary
// releases the memory, which clear() would not.
void Decode(WebRequest::Job& job) {
    ImageDecodeResult decoded = ImageCodec::DecodeAny(job.bytes, job.options);
    if (!decoded) {
        job.result = WebRequest::Result::DataProcessingError;
        job.error = decoded.error;
        return;
    }
    job.texture = std::move(decoded.texture);
    // The file is not needed once it is a picture, and may be fifty megabytes.
    std::vector<uint8_t>().swap(job.bytes);
}

void Deliver(const std::shared_ptr<WebRequest::Job>& job) {
    job->engine->Post([job] {
        // Set before the callbacks run, so the accessors already give them the result.
        job->done = true;
        auto callbacks = std::move(job->callbacks);
        job->callbacks.clear();
        if (job->owner)
            for (auto& fn : callbacks) fn(*job->owner);
    });
}

void Work(std::shared_ptr<WebRequest::Job> job) {
    std::string scheme =
        Lower(job->url.substr(0, job->url.find("://") == std::string::npos ? 0 : job->url.find("://")));
    // An exception leaving a thread's function would end the program, so failures such as running
    // out of memory become an ordinary error result.
    try {
        if (scheme == "file")
            ReadLocalFile(*job);
        else
            Download(*job);
        if (job->result == WebRequest::Result::Success && job->decode) Decode(*job);
    } catch (const std::exception& e) {
        job->result = WebRequest::Result::DataProcessingError;
        job->error = std::string("Request failed: ") + e.what();
        job->bytes.clear();
        job->texture.reset();
    }
    if (!job->cancelled.load()) Deliver(job);
}

}  // namespace

WebRequest::WebRequest(std::string url, bool decode, DecodeOptions options)
    : url_(std::move(url)), job_(std::make_shared<Job>()) {
    job_->url = url_;
    job_->decode = decode;
    job_->options = options;
    job_->owner = this;
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    std::shared_ptr<WebRequest> r(new WebRequest(url, false));
    r->Begin();
    return r;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(const std::string& url, DecodeOptions options) {
    std::shared_ptr<WebRequest> r(new WebRequest(url, true, options));
    r->Begin();
    return r;
}

void WebRequest::Begin() {
    // curl_global_init must finish before the first handle is made, and once for the process is
    // enough, however many requests start.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!Engine::hasCurrent()) {
        // Nothing can carry a result to a main thread: done at once, as a failure.
        job_->done = true;
        job_->result = Result::ConnectionError;
        job_->error = "No running engine to receive the result";
        return;
    }
    // Set before the thread starts, because Deliver reads it from the worker.
    job_->engine = &Engine::current();
    std::string lowered = Lower(url_);
    if (StartsWith(lowered, "http://") || StartsWith(lowered, "https://") || StartsWith(lowered, "file://")) {
        worker_ = std::thread(Work, job_);
        return;
    }
    // Refused without a worker, but still answered in a later frame like every other request.
    job_->result = Result::ConnectionError;
    job_->error = url_.find("://") == std::string::npos
                      ? "Malformed location (expected http://, https:// or file://): " + url_
                      : "Unsupported protocol: " + url_.substr(0, url_.find("://"));
    Deliver(job_);
}

// Cancel goes before join, or the join would wait for the whole download. The worker still
// finishes a file read or decode in progress, so destruction can block for that long. Belongs on
// the main thread, as owner does.
WebRequest::~WebRequest() {
    job_->cancelled = true;
    job_->owner = nullptr;
    if (worker_.joinable()) worker_.join();
}

bool WebRequest::isDone() const {
    return job_->done;
}
// Until done is set the worker may still be writing the job, so the raw value must not be read.
WebRequest::Result WebRequest::result() const {
    return job_->done ? job_->result : Result::InProgress;
}
const std::string& WebRequest::error() const {
    static const std::string none;
    return job_->done ? job_->error : none;
}
long WebRequest::responseCode() const {
    return job_->done ? job_->responseCode : 0;
}
const std::vector<uint8_t>& WebRequest::bytes() const {
    static const std::vector<uint8_t> none;
    return job_->done ? job_->bytes : none;
}
std::shared_ptr<Texture> WebRequest::texture() const {
    return job_->done ? job_->texture : nullptr;
}

// After completion fn runs inside this call; before it, fn waits for the posted task, in the order
// added. Call on the main thread.
void WebRequest::OnDone(std::function<void(WebRequest&)> fn) {
    if (job_->done) {
        fn(*this);
        return;
    }
    job_->callbacks.push_back(std::move(fn));
}

}  // namespace engine
