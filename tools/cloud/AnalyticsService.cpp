/*
 * Takes one analytics upload from raw text to a single append in the store. Size, JSON shape,
 * header fields and events are checked in that order, and a refusal throws before anything is
 * stored. The token, if one came, is looked at only after the batch has passed.
 */
#include "tools/cloud/AnalyticsService.h"
#include "tools/cloud/JsonBody.h"

#include "tools/cloud/ApiError.h"

namespace cloud {

nlohmann::json AnalyticsService::Upload(const std::string& body, const std::string& bearer) {
    // Measured before parsing, so an oversized body costs no parse.
    if (body.size() > kMaxAnalyticsBytes) throw ApiError(413, "PAYLOAD_TOO_LARGE");
    auto doc = ParseRequestJson(body);
    if (doc.is_discarded() || !doc.is_object()) {
        throw ApiError(400, "INVALID_ARGUMENT : the body must be a JSON object");
    }
    AnalyticsBatch batch;
    auto installId = doc.find("installId");
    if (installId == doc.end() || !installId->is_string() ||
        installId->get_ref<const std::string&>().empty() ||
        installId->get_ref<const std::string&>().size() > 64) {
        throw ApiError(400, "INVALID_ARGUMENT : installId");
    }
    batch.installId = *installId;
    auto source = doc.find("source");
    // A source that is not a string compares unequal to both names, so it is refused here without
    // a type check of its own.
    if (source == doc.end() || (*source != "firebase" && *source != "umeng")) {
        throw ApiError(400, "INVALID_ARGUMENT : source");
    }
    batch.source = *source;
    auto events = doc.find("events");
    if (events == doc.end() || !events->is_array())
        throw ApiError(400, "INVALID_ARGUMENT : events");
    if (events->size() > kMaxAnalyticsEvents) {
        throw ApiError(400, "INVALID_ARGUMENT : more than 500 events");
    }
    for (const auto& e : *events) {
        if (!e.is_object()) throw ApiError(400, "INVALID_ARGUMENT : every event must be an object");
        batch.events.push_back(e.dump());
    }
    // The user is a label on the events, not a permission: an expired token still uploads,
    // only without the label, so a client never loses its batch over a stale token.
    if (!bearer.empty()) {
        try {
            batch.uid = tokens_.VerifyIdToken(bearer).uid;
        } catch (const ApiError&) {
        }
    }
    batch.receivedAtMs = NowMs();
    // An empty events array is valid: it writes nothing and answers accepted 0.
    if (!batch.events.empty()) store_.AppendAnalytics(batch);
    return {{"accepted", batch.events.size()}};
}

} // namespace cloud
