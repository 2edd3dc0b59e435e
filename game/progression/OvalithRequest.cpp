/*
 * Sends the pending redemption record to the reward service as one JSON POST and finalizes it only
 * when the reply carries a confirmation. The routine checks the request slot, the record and the
 * settings in turn, holds the slot while the transfer runs, then reads the reply. Every early exit
 * leaves the record as it is, so a later call can try again. Settings are gathered afresh for each
 * request, and what is logged of the request and the reply passes through the masks first.
 */
#include "game/progression/OvalithRequest.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/StaticReset.hpp"
#include "engine/data/Json.hpp"
#include "game/progression/ShopData.hpp"

std::optional<OvalithRewardService> OvalithRewardService::overrideForTests;

namespace {

constexpr std::size_t MAX_SETTINGS_BYTES = 64 * 1024;
constexpr std::size_t MAX_LOGGED_REPLY = 1000;

// Set and cleared by InFlight, and read before a request starts, so that one record is not sent
// twice at the same time.
bool requestInFlight = false;

// Frees the one request slot however the routine ends, stopped half-way included.
struct InFlight {
    InFlight() { requestInFlight = true; }
    ~InFlight() { requestInFlight = false; }
    // A copy would free the slot in its own destructor while the first request was still running.
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

bool IsHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::string Environment(const char* name) {
    // Null when the variable is unset, and a string must not be built from null; unset and empty
    // therefore look the same to the caller.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Never logs what the file holds: it carries the token.
void ReadSettingsFile(OvalithRewardService& service) {
    if (engine::Application::dataPath().empty()) return;
    const std::filesystem::path file =
        std::filesystem::path(engine::Application::dataPath()) / OvalithRewardService::SETTINGS_FILE;
    std::error_code ec;
    // The file is optional, so its absence is not logged. The error_code overloads report trouble
    // without throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    const auto size = std::filesystem::file_size(file, ec);
    // Checked before reading, so an oversized file is never pulled into memory.
    if (ec || size > MAX_SETTINGS_BYTES) {
        engine::Log::Error("Reward service settings " + file.string() +
                           " are unreadable or too large; ignored");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<engine::Json> parsed = engine::json::Parse(text);
    if (!parsed || !parsed->is_object()) {
        engine::Log::Error("Reward service settings " + file.string() + " are not a JSON object; ignored");
        return;
    }
    // A missing key quietly gives an empty text; a value of another type is logged by its key
    // alone, never by its content.
    auto readText = [&](const char* key) -> std::string {
        auto field = parsed->find(key);
        if (field == parsed->end()) return {};
        if (!field->is_string()) {
            engine::Log::Error("Reward service settings " + file.string() + ": \"" + key +
                               "\" is not a text; ignored");
            return {};
        }
        return field->get<std::string>();
    };
    service.baseAddress = readText("baseAddress");
    service.authToken = readText("authToken");
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // An empty text is found at every position, so the loop would never end. The search goes on
    // after the inserted text, so a mask that contains the searched text is not replaced again.
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The service's words as the log may show them: the player's address and transaction id masked
// wherever they are echoed, and a long reply cut short.
std::string ForLog(std::string text, const ShopData::OvalithItemToRedeem& record) {
    // Masking comes before the cut: an address split at the limit would no longer match and its
    // first half would stay readable.
    ReplaceAll(text, record.email, OvalithPrivacy::MaskEmail(record.email));
    ReplaceAll(text, record.transactionId, OvalithPrivacy::MaskTransactionId(record.transactionId));
    if (text.size() > MAX_LOGGED_REPLY) {
        // Steps back while the first dropped byte is a UTF-8 continuation byte, so no character is
        // split. For a three-byte character at bytes 999 to 1001, the cut moves from 1000 to 999.
        std::size_t cut = MAX_LOGGED_REPLY;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    return text;
}

}  // namespace

ENGINE_STATIC_RESET("game.OvalithRequest", [] {
    OvalithRewardService::overrideForTests.reset();
    requestInFlight = false;
});

// ---------------------------------------------------------------- settings

engine::WebRequestOptions OvalithRewardService::DefaultOptions() {
    engine::WebRequestOptions options;
    options.connectTimeout = CONNECT_TIMEOUT;
    options.totalTimeout = TOTAL_TIMEOUT;
    options.maxBodyBytes = MAX_REPLY_BYTES;
    // The service's address is a setting that stays out of the log, its host too.
    options.logName = "reward service";
    return options;
}

OvalithRewardService OvalithRewardService::Current() {
    if (overrideForTests) return *overrideForTests;
    OvalithRewardService service;
    ReadSettingsFile(service);
    // Each value is overlaid on its own, so the address may come from the environment and the
    // token from the file. An empty variable does not hide the file's value.
    if (std::string address = Environment(ADDRESS_VARIABLE); !address.empty()) service.baseAddress = address;
    if (std::string token = Environment(TOKEN_VARIABLE); !token.empty()) service.authToken = token;
    return service;
}

bool OvalithRewardService::IsRequestInFlight() { return requestInFlight; }

// ---------------------------------------------------------------- masks

std::string OvalithPrivacy::MaskEmail(std::string_view email) {
    if (email.empty()) return {};
    const std::size_t at = email.find('@');
    // Without a part before the @ there is no first letter to show, so "jane" and "@example.com"
    // both become "***".
    if (at == std::string_view::npos || at == 0) return "***";
    return std::string(email.substr(0, 1)) + "***" + std::string(email.substr(at));
}

std::string OvalithPrivacy::MaskTransactionId(std::string_view transactionId) {
    if (transactionId.empty()) return {};
    // At least 12 characters are needed to show four, which keeps eight or more hidden:
    // "123456789012" becomes "***9012", while 11 characters give "***".
    constexpr std::size_t SHOWN = 4;
    // A short id would be given away by its last characters.
    if (transactionId.size() < 3 * SHOWN) return "***";
    return "***" + std::string(transactionId.substr(transactionId.size() - SHOWN));
}

// ---------------------------------------------------------------- the request

engine::Routine ShopData::OvalithRequest() {
    engine::Log::Info("Send request to ovalith");
    if (requestInFlight) {
        engine::Log::Warning("A reward request is already on its way; this one is not sent");
        co_return;
    }
    Load();
    if (!ovalithItemToRedeem) {
        engine::Log::Error("Send a redemption: none is pending");
        co_return;
    }
    const OvalithRewardService service = OvalithRewardService::Current();
    if (service.baseAddress.empty() || service.authToken.empty()) {
        engine::Log::Warning("reward service not configured");
        co_return;
    }
    if (!IsHttps(service.baseAddress)) {
        engine::Log::Error("reward service not configured: its address must be https");
        co_return;
    }
    // A copy, because the shared record can change while the routine waits. It serves to mask the
    // reply and to tell afterwards whether the record is still the same.
    const OvalithItemToRedeem sent = *ovalithItemToRedeem;

    // Written by the JSON library, so whatever the player typed stays one text; every character
    // outside ASCII goes out escaped, so the body is ASCII and the address arrives as typed.
    engine::Json body = engine::Json::object();
    body["authtoken"] = service.authToken;
    body["email"] = sent.email;
    body["transaction_id"] = sent.transactionId;
    body["transaction_platform"] = getPlatform();
    engine::Json logged = body;
    // The token is removed outright rather than masked, and from the copy only; the body that is
    // sent keeps it.
    logged.erase("authtoken");
    logged["email"] = OvalithPrivacy::MaskEmail(sent.email);
    logged["transaction_id"] = OvalithPrivacy::MaskTransactionId(sent.transactionId);
    engine::Log::Info("Request body: " + engine::json::Dump(logged));
    // Bytes that are not valid UTF-8 become the replacement character; the library's default
    // handler would throw here instead.
    const std::string text = body.dump(-1, ' ', true, engine::Json::error_handler_t::replace);

    // Nothing is awaited between the check at the top and this line, so no other routine can take
    // the slot in between. Declared before the request, it is released after the request is
    // dropped.
    InFlight slot;
    // Dropped with this routine when it is stopped, which cancels the transfer.
    std::shared_ptr<engine::WebRequest> request =
        engine::WebRequest::Post(service.baseAddress + OvalithRewardService::PATH, text,
                                 {{"Content-Type", "application/json"}}, service.options);
    co_await request;

    // The status itself decides nothing; no status means the request never got an answer.
    if (!request->hasStatus()) {
        engine::Log::Warning(std::string("Reward request failed: ") +
                             engine::WebResultName(request->result()));
        co_return;
    }
    std::optional<engine::Json> reply = engine::json::Parse(request->body());
    engine::Log::Info("Reply: " + ForLog(request->body(), sent));
    // Points into the parsed reply, which must stay alive as long as this is used.
    const engine::Json* confirmation = nullptr;
    if (reply && reply->is_object()) {
        auto field = reply->find("confirmation_id");
        // Only a non-empty text counts: a number, null or "" is treated like a missing field. A
        // body that does not parse ends the same way.
        if (field != reply->end() && field->is_string() && !field->get<std::string>().empty())
            confirmation = &*field;
    }
    if (!confirmation) {
        engine::Log::Info("confirmation_id was not in return json");
        co_return;
    }
    engine::Log::Info("Sucess!! Transaction complete - " + ForLog(confirmation->get<std::string>(), sent));
    // A record that was replaced while the request was on its way is not the one confirmed.
    if (!ovalithItemToRedeem || ovalithItemToRedeem->transactionId != sent.transactionId ||
        ovalithItemToRedeem->email != sent.email) {
        engine::Log::Warning("The redemption changed while it was being sent; the new one stays pending");
        co_return;
    }
    // The one place in this routine that completes a redemption, reached only with a confirmation
    // and an unchanged record.
    OvalithFinalizeRequest();
}
