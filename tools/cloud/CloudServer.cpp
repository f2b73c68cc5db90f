/*
 * Puts the services behind HTTP routes and keeps event streams open. A request goes from its route
 * through Serve, which applies the rate limits and turns exceptions into error answers, to a
 * service whose JSON becomes the reply. A GET that accepts event streams instead leaves Serve with
 * a content provider installed, and the library then calls StreamStep repeatedly. Those steps
 * sleep on the change feed, which the store's change listener publishes to. Bind must succeed
 * before Run, and Stop ends both the streams and the listener.
 */
#include "tools/cloud/CloudServer.h"
#include "tools/cloud/JsonBody.h"

#include "engine/core/Debug.h"
#include "tools/cloud/AccountsService.h"
#include "tools/cloud/AnalyticsService.h"
#include "tools/cloud/ApiError.h"
#include "tools/cloud/ChangeFeed.h"
#include "tools/cloud/DatabaseService.h"
#include "tools/cloud/FormBody.h"
#include "tools/cloud/RateLimiter.h"
#include "tools/cloud/TokenService.h"

#include <atomic>
#include <httplib.h>
#include <sys/socket.h>

namespace cloud {
namespace {

using engine::Debug;

// The library listens with a small fixed backlog; a burst of clients connecting at once would
// wait for SYN retries. Linux lets a listening socket take a new backlog.
class HttpServer : public httplib::Server {
public:
    // The socket is a protected member of the library's server, hence the subclass. Before a
    // successful bind it is INVALID_SOCKET and nothing happens.
    void RaiseBacklog(int backlog) {
        socket_t sock = svr_sock_;
        if (sock != INVALID_SOCKET) ::listen(sock, backlog);
    }
};

constexpr const char* kJson = "application/json; charset=utf-8";

void Reply(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, kJson);
}

std::string BearerToken(const httplib::Request& req) {
    std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    return header.compare(0, prefix.size(), prefix) == 0 ? header.substr(prefix.size())
                                                         : std::string();
}

// The auth query parameter wins over the Authorization header when both are present, even if it is
// empty.
std::string IdTokenOf(const httplib::Request& req) {
    if (req.has_param("auth")) return req.get_param_value("auth");
    return BearerToken(req);
}

nlohmann::json JsonBody(const httplib::Request& req) {
    // Some clients send JSON under the form type (curl -d does), so the body's first character
    // decides.
    size_t first = req.body.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && req.body[first] != '{') {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [k, v] : ParseForm(req.body))
            out[k] = v;
        return out;
    }
    // Only a truly empty body counts as an empty object; one of nothing but whitespace goes on to
    // the parser and is refused with 400.
    if (req.body.empty()) return nlohmann::json::object();
    auto doc = ParseRequestJson(req.body);
    if (doc.is_discarded() || !doc.is_object()) {
        throw ApiError(400, "INVALID_ARGUMENT : Invalid JSON payload received");
    }
    return doc;
}

bool Silent(const httplib::Request& req) {
    return req.has_param("print") && req.get_param_value("print") == "silent";
}

// The blank line ends the event, so DATA must stay on one line. Values come from dump() without
// indentation, which escapes line breaks inside strings.
std::string Event(const std::string& name, const std::string& data) {
    return "event: " + name + "\ndata: " + data + "\n\n";
}

} // namespace

// Owns the whole server state. Members are built in declaration order and destroyed in reverse,
// and the services hold references to the store, the tokens, the feed and the configuration, so
// those must stay declared ahead of their users.
struct CloudServer::Impl {
    Impl(CloudConfig c, std::unique_ptr<CloudStore> s)
        : config(std::move(c)), store(std::move(s)), tokens(*store, config),
          accounts(*store, tokens, config), database(*store, tokens, feed),
          analytics(*store, tokens),
          requests(config.rate.requestsPerSecond, config.rate.requestBurst),
          authAttempts(config.rate.authPerMinute / 60.0, config.rate.authBurst) {
        // A change to key "u1" under root "users" publishes "users" and "users/u1", the two forms
        // State::Topic can produce. No node means it is unknown what changed, so every watched
        // topic is published.
        store->WatchChanges([this](const std::optional<NodeKey>& node) {
            if (!node) return feed.PublishAll();
            feed.Publish(node->root);
            feed.Publish(node->root + "/" + node->key);
        });
    }

    CloudConfig config;
    ChangeFeed feed; // outlives the store, whose change listener publishes to it
    std::unique_ptr<CloudStore> store;
    TokenService tokens;
    AccountsService accounts;
    DatabaseService database;
    AnalyticsService analytics;
    RateLimiter requests;
    RateLimiter authAttempts;
    // Slots taken by open event streams: Get takes one, and the releaser set in Stream gives it
    // back.
    std::atomic<size_t> streams{0};
    HttpServer http;
    bool accessLog = Setting("cloud.access-log", "on") != "off";

    // The client's address for the rate limits: the peer, or, when the peer is the configured
    // reverse proxy, the address that proxy appended last to X-Forwarded-For.
    std::string ClientOf(const httplib::Request& req) const {
        if (config.trustedProxy.empty() || req.remote_addr != config.trustedProxy) {
            return req.remote_addr;
        }
        std::string forwarded = req.get_header_value("X-Forwarded-For");
        // From "a, b" this takes "b". A missing or blank header falls back to the peer's address.
        size_t comma = forwarded.rfind(',');
        std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
        size_t start = last.find_first_not_of(' ');
        return start == std::string::npos ? req.remote_addr : last.substr(start);
    }

    // Runs WORK for one request: rate limits first, then errors turned into the error shape.
    template <class Work>
    void Serve(const httplib::Request& req, httplib::Response& res, bool authAttempt, Work&& work) {
        std::string client = ClientOf(req);
        // An account attempt must pass both limits; the second is not asked when the first
        // refuses.
        if (!requests.Allow(client) || (authAttempt && !authAttempts.Allow(client))) {
            res.set_header("Retry-After", "1");
            Reply(res, 429, ErrorBody(429, "TOO_MANY_ATTEMPTS_TRY_LATER"));
            return;
        }
        try {
            // The handlers below run from specific to general: std::exception would also catch an
            // ApiError and turn its status into a 500. For store and unexpected failures the
            // detail goes to the log and the client gets only a generic name.
            work();
        } catch (const ApiError& e) {
            Reply(res, e.status, ErrorBody(e.status, e.message));
        } catch (const nlohmann::json::type_error&) {
            // A member of the request had a type the endpoint cannot use.
            Reply(res, 400, ErrorBody(400, "INVALID_ARGUMENT"));
        } catch (const StoreError& e) {
            Debug::LogError(std::string("Store failure on ") + req.method + " " + req.path + ": " +
                            e.what());
            Reply(res, 503, ErrorBody(503, "UNAVAILABLE"));
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Failure on ") + req.method + " " + req.path + ": " +
                            e.what());
            Reply(res, 500, ErrorBody(500, "INTERNAL"));
        }
    }

    template <class Call> void Account(const std::string& pattern, Call call, bool attempt) {
        // The handler outlives this call, so it holds its own copies of call and attempt. The
        // inner lambda may capture by reference because Serve runs it before returning.
        http.Post(
            pattern, [this, call, attempt](const httplib::Request& req, httplib::Response& res) {
                Serve(req, res, attempt, [&] { Reply(res, 200, call(JsonBody(req)).dump()); });
            });
    }

    void Routes() {
        // The optional group lets the same route answer with or without the host name as its first
        // path segment.
        const std::string ids = "(?:/identitytoolkit\\.googleapis\\.com)?/v1/accounts:";
        Account(
            ids + "signUp", [this](const nlohmann::json& b) { return accounts.SignUp(b); }, true);
        Account(
            ids + "signInWithPassword",
            [this](const nlohmann::json& b) { return accounts.SignInWithPassword(b); }, true);
        Account(
            ids + "signInWithIdp",
            [this](const nlohmann::json& b) { return accounts.SignInWithIdp(b); }, true);
        // Update and lookup count against the general limit only, not as sign-in attempts.
        Account(
            ids + "update", [this](const nlohmann::json& b) { return accounts.Update(b); }, false);
        Account(
            ids + "lookup", [this](const nlohmann::json& b) { return accounts.Lookup(b); }, false);
        Account(
            "(?:/securetoken\\.googleapis\\.com)?/v1/token",
            [this](const nlohmann::json& b) { return accounts.RefreshToken(b); }, true);
        // When switched off, the route is not registered at all, so a request to it ends in the
        // not-found answer.
        if (config.googleTokenService) {
            Account(
                "/v1/idp/google:token",
                [this](const nlohmann::json& b) { return accounts.GoogleToken(b); }, true);
        }
        http.Post("/v1/analytics:upload",
                  [this](const httplib::Request& req, httplib::Response& res) {
                      Serve(req, res, false, [&] {
                          // The body is passed on unparsed because Upload applies its own byte
                          // limit before parsing.
                          Reply(res, 200, analytics.Upload(req.body, BearerToken(req)).dump());
                      });
                  });
        http.Get("/.*\\.json", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res, false, [&] { Get(req, res); });
        });
        http.Patch("/.*\\.json", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res, false, [&] {
                SignedInUser user = database.Authenticate(IdTokenOf(req));
                // The write is done before the print option is looked at; "silent" only drops the
                // body of the answer.
                std::string written = database.Patch(req.path, req.body, user).dump();
                if (Silent(req)) {
                    res.status = 204;
                } else {
                    Reply(res, 200, written);
                }
            });
        });
        // The tree is changed only by PATCH; setting or removing whole values is not offered.
        auto refuse = [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res, false, [&] {
                res.set_header("Allow", "GET, PATCH");
                Reply(res, 405, ErrorBody(405, "METHOD_NOT_ALLOWED"));
            });
        };
        http.Put("/.*\\.json", refuse);
        http.Delete("/.*\\.json", refuse);
        http.Post("/.*\\.json", refuse);
        http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            // Fills in answers the library produced itself, such as an unmatched route or an
            // oversized body. Error bodies already written by Reply are left as they are.
            if (res.body.empty()) {
                std::string name = res.status == 413 ? "PAYLOAD_TOO_LARGE" : "NOT_FOUND";
                Reply(res, res.status, ErrorBody(res.status, name));
            }
        });
        http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            // The path only: the query carries the id token.
            if (accessLog) {
                Debug::Log(req.method + " " + req.path + " " + std::to_string(res.status) + " " +
                           req.remote_addr);
            }
        });
    }

    void Get(const httplib::Request& req, httplib::Response& res) {
        // Authentication and query checks come before the choice between plain read and stream, so
        // a refused stream still gets an ordinary error answer with its status.
        SignedInUser user = database.Authenticate(IdTokenOf(req));
        DatabaseQuery query = database.PrepareRead(req.path, req.params, user);
        if (req.get_header_value("Accept").find("text/event-stream") == std::string::npos) {
            std::string value = database.Read(query).dump();
            if (Silent(req)) {
                res.status = 204;
            } else {
                Reply(res, 200, value);
            }
            return;
        }
        // Adding first and testing the old value makes check and reservation one atomic step. With
        // a limit of 32, the 33rd stream sees 32, returns its slot and is refused.
        if (streams.fetch_add(1) >= config.maxStreams) {
            streams.fetch_sub(1);
            throw ApiError(429, "TOO_MANY_ATTEMPTS_TRY_LATER");
        }
        Stream(std::move(query), user, res);
    }

    // Server-sent events: a "put" of the whole value at the path first, then a "put" of the
    // whole value again after every change, "keep-alive" while nothing changes, and
    // "auth_revoked" when the id token expires.
    void Stream(DatabaseQuery query, SignedInUser user, httplib::Response& res) {
        // What one stream carries from step to step: seen is the last feed version handled, and
        // last is the text most recently sent as a value, kept to recognise changes that leave it
        // the same.
        struct State {
            DatabaseQuery query;
            SignedInUser user;
            uint64_t seen = 0;
            std::string last;
            bool started = false;
            std::chrono::steady_clock::time_point keepAlive;
            // A node's stream watches that node; a root's stream, the whole root.
            std::string Topic() const {
                // A path a/b/c watches "a/b", because the feed knows no topic deeper than a node.
                return query.path.size() >= 2 ? query.path[0] + "/" + query.path[1] : query.path[0];
            }
        };
        // Shared by the provider and the releaser, which both run after this function has
        // returned.
        auto state = std::make_shared<State>();
        state->query = std::move(query);
        state->user = user;
        res.set_header("Cache-Control", "no-cache");
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, state](size_t, httplib::DataSink& sink) { return StreamStep(*state, sink); },
            [this, state](bool) {
                // If the connection ends before the first step, nothing was watched, and an
                // Unwatch here would take away another stream's count on the same topic. The slot
                // is returned in either case.
                if (state->started) feed.Unwatch(state->Topic());
                streams.fetch_sub(1);
            });
    }

    // One round of the stream, called again by the library until the sink is done or a write
    // fails. Returning true without writing just asks for the next round. A round may block its
    // request thread until the deadline.
    template <class State> bool StreamStep(State& s, httplib::DataSink& sink) {
        using namespace std::chrono;
        const std::string topic = s.Topic();
        auto send = [&](const std::string& text) { return sink.write(text.data(), text.size()); };
        try {
            if (!s.started) {
                // Watch comes before the read: a change landing between the two raises the version
                // past seen, and the next wait returns at once. Reading first would lose that
                // change.
                s.seen = feed.Watch(topic);
                s.started = true; // from here on the releaser unwatches
                std::string value = database.Read(s.query).dump();
                s.last = value;
                s.keepAlive = steady_clock::now() + seconds(config.keepAliveSeconds);
                return send(Event("put", "{\"path\":\"/\",\"data\":" + value + "}"));
            }
            auto now = steady_clock::now();
            // The expiry is in seconds and the clock in milliseconds. With expiry 1000 and a clock
            // of 999500, the division gives 999 and one second is left.
            int64_t left = s.user.expiresAt - NowMs() / 1000;
            if (left <= 0) {
                send(Event("auth_revoked", "\"credential is no longer valid\""));
                sink.done();
                return true;
            }
            // Sleeps until whichever comes first. With a keep-alive due in 30 seconds and 12 left
            // on the token, it waits 12, and the following round sends auth_revoked.
            auto deadline = std::min(s.keepAlive, now + seconds(left));
            uint64_t version = feed.WaitForChange(topic, s.seen, deadline);
            // Checked before the version, so a shutdown ends the stream without another read of
            // the store.
            if (feed.Stopped()) {
                sink.done();
                return true;
            }
            if (version != s.seen) {
                // Taken from before the read, so a change made during the read shows up as a newer
                // version and causes another round.
                s.seen = version;
                std::string value = database.Read(s.query).dump();
                // The topic can be wider than the query: a change elsewhere in the same node or
                // root leaves this value equal, and nothing is sent.
                if (value == s.last) return true;
                s.last = value;
                return send(Event("put", "{\"path\":\"/\",\"data\":" + value + "}"));
            }
            // The wait can also end because the token ran out, so the keep-alive goes out only
            // when it is really due.
            if (steady_clock::now() >= s.keepAlive) {
                s.keepAlive = steady_clock::now() + seconds(config.keepAliveSeconds);
                return send(Event("keep-alive", "null"));
            }
            return true;
        } catch (const std::exception& e) {
            // The response has already begun and Serve has returned, so no error status can be
            // sent any more; the client is told through a "cancel" event instead.
            Debug::LogError("Event stream on /" + topic + " ended: " + e.what());
            send(Event("cancel", "\"the server could not read the path\""));
            sink.done();
            return true;
        }
    }
};

CloudServer::CloudServer(CloudConfig config, std::unique_ptr<CloudStore> store)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(store))) {
    // Read from the stored configuration, as the parameter has been moved from.
    size_t threads = impl_->config.threads;
    // The library takes ownership of the pool. Its size also bounds the streams, which hold one
    // thread each.
    impl_->http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    impl_->http.set_keep_alive_max_count(10000);
    impl_->http.set_keep_alive_timeout(5);
    // The margin of 64 KiB above the analytics limit lets a slightly oversized upload reach
    // Upload, which answers with its own 413.
    impl_->http.set_payload_max_length(kMaxAnalyticsBytes + 64 * 1024);
    impl_->http.set_tcp_nodelay(true);
    impl_->Routes();
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
CloudServer::~CloudServer() = default;

// Returns the port in use, or -1 on failure. Port 0 asks the system for a free one, so callers
// need the returned number.
int CloudServer::Bind() {
    auto& c = impl_->config;
    int port = c.port;
    if (port == 0) {
        port = impl_->http.bind_to_any_port(c.bind);
    } else if (!impl_->http.bind_to_port(c.bind, port)) {
        port = -1;
    }
    // Must follow the bind, which creates the socket.
    if (port > 0) impl_->http.RaiseBacklog(1024);
    return port;
}

// Blocks until Stop is called.
void CloudServer::Run() {
    impl_->http.listen_after_bind();
}

void CloudServer::Stop() {
    // The feed goes first: streams asleep in WaitForChange wake at once and free their threads,
    // instead of holding up the shutdown until their next deadline.
    impl_->feed.Stop();
    impl_->http.stop();
}

} // namespace cloud
