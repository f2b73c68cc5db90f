#pragma once
// The listeners of one event id, in registration order, and the four listener kinds: no
// argument, the event argument, the event id and the argument, or one typed value.
#include <any>
#include <string>
#include <utility>
#include <vector>

#include "ormek/Delegate.h"
#include "ormek/Modules/EventModule/EventArg.h"

namespace ormek {

struct EventDelegate1Tag;
struct EventDelegate2Tag;
struct EventDelegate3Tag;
struct EventDelegateTypedTag;

using EventDelegate1 = Delegate<void(), EventDelegate1Tag>;
using EventDelegate2 = Delegate<void(const EventArg& arg), EventDelegate2Tag>;
using EventDelegate3 =
    Delegate<void(const std::string& eid, const EventArg& arg), EventDelegate3Tag>;
template <class T> using EventDelegate = Delegate<void(T arg), EventDelegateTypedTag>;

class EventDelegates {
public:
    // One listener of any kind.
    struct Listener {
        std::any delegate;
        bool (*same)(const std::any&, const std::any&) = nullptr;
    };
    template <class D> static Listener MakeListener(D d) {
        return {std::any(std::move(d)), [](const std::any& a, const std::any& b) {
                    auto* x = std::any_cast<D>(&a);
                    auto* y = std::any_cast<D>(&b);
                    return x && y && *x == *y;
                }};
    }

    explicit EventDelegates(std::string eid) : m_eid(std::move(eid)) {}

    std::string m_eid;
    std::vector<Listener> m_edlgs; // the same listener may be listed more than once
};

} // namespace ormek
