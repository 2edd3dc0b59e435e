/*
 * Runs a Python HTTPS server as a child process and talks to it through files in a temporary
 * directory. Construction makes the directory, writes the replies, makes the certificate and
 * launches the child, which reports its port through a pipe. Later replies go out by rewriting
 * replies.json, and what the server saw is read back from requests.jsonl at each query. A failed
 * start throws nothing here but leaves its reason in problem, so callers check that first.
 */
#include "tests/support/HttpsReplyServer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/TlsTestHelpers.hpp"

namespace testsupport {
namespace {

std::string ScriptPath() { return std::string(VORNHAL_SOURCE_DIR) + "/tests/support/https_reply_server.py"; }

// The four-iterator form of equal also compares lengths, so a prefix does not match. The casts
// matter because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// The pointer refers into this Request's own headers and is valid only as long as they are.
const std::string* HttpsReplyServer::Request::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name)) return &value;
    return nullptr;
}

HttpsReplyServer::HttpsReplyServer() {
    char pattern[] = "/tmp/vornhal-https-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        problem = "could not make a temporary directory";
        return;
    }
    directory = pattern;
    // Written before the launch, so the child finds a replies file, at first an empty object, from
    // its start.
    WriteReplies();
    if (MakeSelfSignedCertificate(directory, problem)) Launch();
}

HttpsReplyServer::~HttpsReplyServer() {
    // A pid of -1 means nothing was started, and kill with -1 would signal every process it may.
    // Waiting reaps the child before its directory is removed.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
}

std::string HttpsReplyServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port); }

bool HttpsReplyServer::Launch() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        problem = "pipe failed";
        return false;
    }
    pid = SpawnQuiet({"python3", ScriptPath(), CertificatePath(), directory + "/key.pem",
                      directory + "/replies.json", directory + "/requests.jsonl"},
                     out[1]);
    // The parent's copy of the write end must go, or the pipe would never reach end of file if the
    // child died before reporting a port.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        problem = "could not start python3";
        return false;
    }
    port = ReadListeningPort(out[0], "PORT ");
    close(out[0]);
    // The pid stays set on this path, so the destructor still stops the child.
    if (port <= 0) {
        problem = "the Python HTTPS server did not start listening";
        return false;
    }
    return true;
}

void HttpsReplyServer::SetReply(const std::string& pathPrefix, const Reply& reply) {
    // An equal prefix is replaced in place, which keeps one entry per prefix.
    auto same =
        std::find_if(replies.begin(), replies.end(), [&](const auto& r) { return r.first == pathPrefix; });
    if (same != replies.end())
        same->second = reply;
    else
        replies.emplace_back(pathPrefix, reply);
    WriteReplies();
}

void HttpsReplyServer::WriteReplies() const {
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [prefix, reply] : replies) {
        nlohmann::json entry = nlohmann::json::object();
        entry["action"] = reply.action == Reply::Action::NEVER   ? "never"
                          : reply.action == Reply::Action::CLOSE ? "close"
                                                                 : "answer";
        entry["status"] = reply.status;
        static constexpr char DIGITS[] = "0123456789abcdef";
        std::string hex;
        // Unsigned, so that the shift gives an index from 0 to 15: byte 0xE9 becomes "e9", while a
        // negative char would index before the table.
        for (unsigned char c : reply.body) {
            hex.push_back(DIGITS[c >> 4]);
            hex.push_back(DIGITS[c & 0xF]);
        }
        entry["bodyHex"] = hex;  // byte for byte, whatever the body holds
        entry["contentType"] = reply.contentType;
        nlohmann::json headers = nlohmann::json::object();
        for (const auto& [name, value] : reply.headers) headers[name] = value;
        entry["headers"] = headers;
        all[prefix] = entry;
    }
    // Written aside and renamed, so the server never reads half a file.
    const std::string file = directory + "/replies.json";
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(file + ".new", std::ios::trunc);
        out << all.dump();
    }
    std::filesystem::rename(file + ".new", file);
}

// A file that does not exist yet simply gives no lines.
std::vector<std::string> HttpsReplyServer::RecordedLines() const {
    std::vector<std::string> lines;
    std::ifstream in(directory + "/requests.jsonl");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<HttpsReplyServer::Request> HttpsReplyServer::Requests() const {
    std::vector<Request> requests;
    for (const std::string& line : RecordedLines()) {
        // With exceptions off, a line that does not parse, such as one half written, gives a
        // discarded value that is no object and is skipped.
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_object() || entry.value("event", "") != "request") continue;
        Request request;
        request.method = entry.value("method", "");
        request.path = entry.value("path", "");
        for (const auto& pair : entry["headers"])
            request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        const std::string hex = entry.value("bodyHex", "");
        // Two digits make one byte, "4a" giving 0x4a; the bound leaves out an unpaired last digit.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            request.body.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        requests.push_back(std::move(request));
    }
    return requests;
}

int HttpsReplyServer::ClosedByClient() const {
    int closed = 0;
    for (const std::string& line : RecordedLines()) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("event", "") == "closed") ++closed;
    }
    return closed;
}

}  // namespace testsupport
