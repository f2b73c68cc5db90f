/*
 * Turns prefab JSON into trees of game objects and live trees back into JSON; copying an object
 * does both in turn. The Instantiate overloads get a detached tree from PrefabDetached or
 * CloneDetached, then name, place and attach it. One PrefabContext travels through a whole build
 * or clone: it holds the root that paths start from, the asset and external tables that a clone
 * fills while writing and reads while building, and the deferred reference fixes, which run once
 * the tree is complete. Errors carry a JSON pointer until BuildLogged or CloneDetached logs them
 * and returns null.
 */
#include "engine/core/Prefab.h"

#include <charconv>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"

namespace engine {

namespace {
// With nothing registered every name is unknown: say so, so the missing start-up call is
// found rather than a typo hunted for.
std::string UnknownComponentType(const std::string& type) {
    std::string message = "unknown component type '" + type + "'";
    if (ComponentRegistry::Empty())
        message += " (no component type is registered: the program has not called "
                   "engine::RegisterEngineTypes or its library's registration function)";
    return message;
}
} // namespace

// --- values ----------------------------------------------------------------------------------

void PrefabValue<glm::quat>::Read(const nlohmann::json& j, glm::quat& q, PrefabArchive&) {
    if (!j.is_array() || j.size() != 4) throw std::runtime_error("expected [x, y, z, w]");
    // The JSON order is x, y, z, w, but glm's constructor takes w first, hence j[3] in front.
    // Normalising keeps rounded or hand-typed values a unit rotation.
    q = glm::normalize(
        glm::quat(j[3].get<float>(), j[0].get<float>(), j[1].get<float>(), j[2].get<float>()));
}
void PrefabValue<glm::quat>::Write(nlohmann::json& j, const glm::quat& q, PrefabArchive&) {
    j = nlohmann::json::array({q.x, q.y, q.z, q.w});
}

void PrefabValue<Color>::Read(const nlohmann::json& j, Color& c, PrefabArchive&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The length is checked first, so the fixed offsets read by the lambda below stay inside
        // the string.
        if (s.size() != 7 && s.size() != 9)
            throw std::runtime_error("expected #RRGGBB or #RRGGBBAA");
        if (s[0] != '#') throw std::runtime_error("expected #RRGGBB or #RRGGBBAA");
        auto byte = [&](size_t at) {
            unsigned v = 0;
            auto r = std::from_chars(s.data() + at, s.data() + at + 2, v, 16);
            // from_chars stops at the first character that is not a hex digit, so "1G" would pass
            // as 1 without the check that both characters were used.
            if (r.ec != std::errc() || r.ptr != s.data() + at + 2)
                throw std::runtime_error("bad hex colour " + s);
            return int(v);
        };
        // "#FF8000" gives 255, 128, 0 and, with no fourth pair, alpha 255.
        c = Color::FromBytes(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw std::runtime_error("expected [r, g, b, a]");
    c = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
              j.size() == 4 ? j[3].get<float>() : 1.0f);
}
void PrefabValue<Color>::Write(nlohmann::json& j, const Color& c, PrefabArchive&) {
    j = nlohmann::json::array({c.r, c.g, c.b, c.a});
}

// --- paths -----------------------------------------------------------------------------------

namespace {

// Walks from the object up to the root, collecting one segment per level, then joins them in
// reverse. The root itself gives an empty path with *inside true; an object of another tree ends
// the walk at its own top, with *inside false. ResolveWithin reads the same format.
std::string PathWithin(const GameObject* root, const GameObject* object, bool* inside) {
    std::vector<std::string> segments;
    const GameObject* g = object;
    while (g && g != root) {
        const GameObject* p = g->parent();
        if (!p) break;
        const auto& siblings = p->children();
        int index = 0, sameName = 0;
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == g) index = int(i);
            if (siblings[i]->name == g->name) ++sameName;
        }
        // A name is used only where ResolveWithin would find this very child by it: unique among
        // the siblings (sameName counts the object itself), not empty, not starting with '#',
        // which marks an index, and free of '/', which separates segments. Otherwise the child's
        // index stands in: the third child, named "a/b", with an only child "Gun", gives "#2/Gun".
        bool plain = sameName == 1 && !g->name.empty() && g->name[0] != '#' &&
                     g->name.find('/') == std::string::npos;
        segments.push_back(plain ? g->name : "#" + std::to_string(index));
        g = p;
    }
    *inside = g == root;
    std::string path;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

// Follows a path from PathWithin downwards, one segment per turn. An empty path is the root
// itself; a segment that matches nothing makes g null, which ends the loop and is the result.
GameObject* ResolveWithin(GameObject* root, const std::string& path) {
    GameObject* g = root;
    size_t start = 0;
    while (g && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string seg =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        GameObject* next = nullptr;
        if (!seg.empty() && seg[0] == '#') {
            size_t idx = 0;
            auto r = std::from_chars(seg.data() + 1, seg.data() + seg.size(), idx);
            // The index is checked against the current number of children, so "#5" under three
            // children resolves to null.
            if (r.ec == std::errc() && idx < g->children().size()) next = g->children()[idx].get();
        } else {
            // The first child of that name wins. Paths from PathWithin use names only where they
            // are unique, but a hand-written path may meet duplicates.
            for (auto& c : g->children())
                if (c->name == seg) {
                    next = c.get();
                    break;
                }
        }
        g = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return g;
}

} // namespace

// An empty result means either the root itself or an object outside the tree.
std::string PrefabArchive::PathOf(const GameObject* object) const {
    bool inside = false;
    std::string p = PathWithin(ctx_.root, object, &inside);
    return inside ? p : std::string();
}

GameObject* PrefabArchive::Resolve(const std::string& path) const {
    return ResolveWithin(ctx_.root, path);
}

namespace prefab_detail {

// Accepts a plain name, as written by hand, or the object form from WriteAsset. Within a clone the
// table index gives back the very same shared asset, so no lookup by name is needed; elsewhere the
// context's resolver must find the name. An empty name means no asset, while a name that cannot be
// found is an error.
std::shared_ptr<Asset> ReadAsset(const nlohmann::json& j, const char* kind, PrefabArchive& ar) {
    auto& ctx = ar.context();
    std::string name;
    if (j.is_string()) {
        name = j.get<std::string>();
    } else if (j.is_object()) {
        if (ctx.sameProcessClone && j.contains("table")) {
            size_t idx = j["table"].get<size_t>();
            if (idx < ctx.assetTable.size()) return ctx.assetTable[idx];
        }
        name = j.value("asset", "");
    } else {
        throw std::runtime_error("expected an asset name");
    }
    if (name.empty()) return nullptr;
    std::shared_ptr<Asset> a = ctx.resolver ? ctx.resolver(name, kind) : nullptr;
    if (!a) throw std::runtime_error(std::string("asset '") + name + "' not found");
    return a;
}

void WriteAsset(nlohmann::json& j, const std::shared_ptr<Asset>& a, PrefabArchive& ar) {
    if (!a) {
        j = nullptr;
        return;
    }
    auto& ctx = ar.context();
    j = nlohmann::json::object();
    j["asset"] = a->name;
    if (ctx.sameProcessClone) {
        // The index is taken before the push, so the first asset stored gets 0 and ReadAsset finds
        // it at that place.
        j["table"] = ctx.assetTable.size();
        ctx.assetTable.push_back(a);
    }
}

// Reads what WriteObjectRef wrote and hands the target, with the game object that owns it, to
// assign. An external target already exists and is assigned at once; a target inside the tree has
// to wait for the deferred fixes.
void ReadObjectRef(const nlohmann::json& j, PrefabArchive& ar,
                   std::function<void(Object*, GameObject*)> assign, bool wantComponent) {
    auto& ctx = ar.context();
    if (!j.is_object()) throw std::runtime_error("expected a reference object");
    if (j.contains("external")) {
        size_t idx = j["external"].get<size_t>();
        // The index only has meaning together with the table filled by the same clone, so data
        // from a file cannot use it.
        if (!ctx.sameProcessClone || idx >= ctx.externalTable.size())
            throw std::runtime_error("external reference outside a clone");
        Object* obj = ctx.externalTable[idx].get();
        GameObject* owner = dynamic_cast<GameObject*>(obj);
        if (auto* c = dynamic_cast<Component*>(obj)) owner = c->gameObject();
        assign(obj, owner);
        return;
    }
    std::string path = j.value("ref", "");
    // A slot of -1 stands for the game object itself; 0 and up index its components.
    int slot = j.contains("slot") ? j["slot"].get<int>() : -1;
    std::string pointer = ar.pointer();
    PrefabContext* pctx = &ctx;
    // The path may name an object that is not built yet, so the lookup waits until BuildGameObject
    // has the whole tree. The lambda copies the path, slot, pointer and assign, because the
    // archive may be gone by then; the context is held by address and has to outlive the fix.
    ctx.deferred.push_back([=] {
        GameObject* go = ResolveWithin(pctx->root, path);
        if (!go) throw PrefabError(pointer, "reference '" + path + "' not found");
        Object* target = go;
        if (slot >= 0) {
            if (slot >= int(go->components().size()))
                throw PrefabError(pointer, "reference '" + path + "' has no component slot " +
                                               std::to_string(slot));
            target = go->components()[slot].get();
        }
        assign(target, go);
    });
    (void)wantComponent;
}

// Stores a target inside the tree as a path, plus a component slot if it is a component, so that a
// copy refers to its own counterpart and not to the original. For example, the component at index
// 2 of a child "Gun" becomes ref "Gun", slot 2. A clone keeps a target outside the tree through
// the external table, so the copy shares it with the original.
void WriteObjectRef(nlohmann::json& j, Object* target, PrefabArchive& ar) {
    if (!target) {
        j = nullptr;
        return;
    }
    auto& ctx = ar.context();
    GameObject* go = dynamic_cast<GameObject*>(target);
    Component* comp = dynamic_cast<Component*>(target);
    // A component is located through its game object, so both kinds of target share the path
    // logic.
    if (comp) go = comp->gameObject();
    bool inside = false;
    std::string path = go ? PathWithin(ctx.root, go, &inside) : std::string();
    if (inside) {
        j = nlohmann::json::object();
        j["ref"] = path;
        if (comp) {
            const auto& comps = go->components();
            for (size_t i = 0; i < comps.size(); ++i)
                if (comps[i].get() == comp) j["slot"] = i;
        }
        return;
    }
    if (ctx.sameProcessClone) {
        j = nlohmann::json::object();
        j["external"] = ctx.externalTable.size();
        ctx.externalTable.push_back(target);
        return;
    }
    j = nullptr; // a reference outside the tree cannot be stored in a file
}

} // namespace prefab_detail

// --- trees -----------------------------------------------------------------------------------

struct PrefabBuilder {
    // Guards BuildNode with the depth limit and gives errors a position. Each nested child passes
    // through here again with depth + 1, so the recursion is bounded: depths 0 to kMaxPrefabDepth
    // - 1 are accepted.
    static std::unique_ptr<GameObject> Build(const nlohmann::json& node, PrefabContext& ctx,
                                             const std::string& ptr, int depth = 0) {
        if (depth >= kMaxPrefabDepth)
            throw PrefabError(ptr, "objects nested deeper than " + std::to_string(kMaxPrefabDepth) +
                                       " levels");
        try {
            return BuildNode(node, ctx, ptr, depth);
        } catch (const PrefabError&) {
            // Passed on unchanged, because it already holds the pointer of the innermost node that
            // failed; wrapping it at every level would lose that.
            throw;
        } catch (const std::exception& e) {
            // A value of the wrong JSON type where the builder reads it directly.
            throw PrefabError(ptr, std::string("bad value: ") + JsonReason(e));
        }
    }

    // Builds one object in a fixed order: own fields, transform, components, then children. The
    // tree is owned by unique_ptr throughout, so a throw at any step frees what was built so far.
    static std::unique_ptr<GameObject> BuildNode(const nlohmann::json& node, PrefabContext& ctx,
                                                 const std::string& ptr, int depth) {
        if (!node.is_object()) throw PrefabError(ptr, "expected an object");
        // The fallback also sets the type to read, which is why the string defaults are passed as
        // std::string and not as literals. A missing key gives the fallback; a present key of the
        // wrong type is an error at that key.
        auto get = [&](const char* key, auto fallback) {
            using T = decltype(fallback);
            auto it = node.find(key);
            if (it == node.end()) return fallback;
            try {
                return it->template get<T>();
            } catch (const std::exception&) {
                throw PrefabError(ptr + "/" + key, "bad value");
            }
        };
        auto go = GameObject::CreateDetached(get("name", std::string("GameObject")));
        // The first object built with an empty context becomes the root that references are
        // resolved from; its descendants find it already set.
        if (!ctx.root) ctx.root = go.get();
        go->activeSelf_ = get("active", true);
        go->tag = get("tag", std::string("Untagged"));
        if (auto it = node.find("layer"); it != node.end()) {
            // A layer may be a number from 0 to kCount - 1 or a name, for which a negative answer
            // from NameToLayer means unknown.
            if (it->is_number_integer()) {
                int l = it->get<int>();
                if (l < 0 || l >= LayerMask::kCount)
                    throw PrefabError(ptr + "/layer", "layer out of range");
                go->layer = l;
            } else if (it->is_string()) {
                int l = LayerMask::NameToLayer(it->get<std::string>());
                if (l < 0)
                    throw PrefabError(ptr + "/layer",
                                      "unknown layer '" + it->get<std::string>() + "'");
                go->layer = l;
            } else {
                throw PrefabError(ptr + "/layer", "expected a layer number or name");
            }
        }
        if (auto it = node.find("transform"); it != node.end()) {
            std::string tptr = ptr + "/transform";
            if (!it->is_object()) throw PrefabError(tptr, "expected an object");
            std::string type = "Transform";
            if (auto t = it->find("type"); t != it->end()) {
                if (!t->is_string()) throw PrefabError(tptr + "/type", "expected a type name");
                type = t->get<std::string>();
            }
            if (type != "Transform") {
                auto c = ComponentRegistry::Create(type);
                if (!c) throw PrefabError(tptr + "/type", UnknownComponentType(type));
                // A registered type that is not a transform is refused here, just as the
                // components list below refuses transforms.
                if (!dynamic_cast<Transform*>(c.get()))
                    throw PrefabError(tptr + "/type", "'" + type + "' is not a transform");
                // Added before the properties are read, since they go to whatever transform()
                // returns below.
                go->AddComponent(std::move(c));
            }
            // Serialize serves both directions through one archive type that takes mutable JSON,
            // so the const has to be cast away even for reading. The true flag selects reading;
            // Write passes false.
            nlohmann::json& props = const_cast<nlohmann::json&>(*it);
            PrefabArchive ar(props, ctx, true, tptr);
            go->transform()->Serialize(ar);
        }
        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) throw PrefabError(ptr + "/components", "expected an array");
            for (size_t i = 0; i < it->size(); ++i) {
                // Pointers grow with the nesting, so the second component of the first child is
                // reported as "/children/0/components/1".
                std::string cptr = ptr + "/components/" + std::to_string(i);
                const auto& cn = (*it)[i];
                if (!cn.is_object() || !cn.contains("type") || !cn["type"].is_string())
                    throw PrefabError(cptr, "a component needs a \"type\"");
                std::string type = cn["type"].get<std::string>();
                auto c = ComponentRegistry::Create(type);
                if (!c) throw PrefabError(cptr + "/type", UnknownComponentType(type));
                if (dynamic_cast<Transform*>(c.get()))
                    throw PrefabError(cptr + "/type", "a transform goes in \"transform\"");
                // The component joins the object before its fields are read, so Serialize runs on
                // a component that already has its place. Ownership moves to the object, and the
                // returned raw pointer is used only for the next step.
                Component* added = go->AddComponent(std::move(c));
                PrefabArchive ar(const_cast<nlohmann::json&>(cn), ctx, true, cptr);
                added->Serialize(ar);
            }
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) throw PrefabError(ptr + "/children", "expected an array");
            for (size_t i = 0; i < it->size(); ++i) {
                auto child =
                    Build((*it)[i], ctx, ptr + "/children/" + std::to_string(i), depth + 1);
                // The child is linked only after its own subtree is complete. Until then no path
                // from the root reaches it, which is another reason why references are deferred.
                child->parent_ = go.get();
                go->children_.push_back(std::move(child));
            }
        }
        return go;
    }

    // The reverse of BuildNode. Values equal to the defaults that BuildNode assumes are left out,
    // so a plain active object has only a name and a transform. Objects and components waiting to
    // be destroyed are skipped.
    static nlohmann::json Write(const GameObject& go, PrefabContext& ctx, const std::string& ptr,
                                int depth = 0) {
        if (depth >= kMaxPrefabDepth)
            throw PrefabError(ptr, "objects nested deeper than " + std::to_string(kMaxPrefabDepth) +
                                       " levels");
        nlohmann::json node = nlohmann::json::object();
        node["name"] = go.name;
        if (!go.activeSelf()) node["active"] = false;
        if (go.tag != "Untagged") node["tag"] = go.tag;
        if (go.layer != 0) node["layer"] = go.layer;
        {
            nlohmann::json t = nlohmann::json::object();
            const Transform& transform = *go.transform();
            const std::string* type = ComponentRegistry::NameOf(transform);
            // Build creates components by registered name, so a type without one could be written
            // but never read back; the write stops here instead.
            if (!type) {
                ComponentRegistry::WarnUnregistered(typeid(transform));
                throw PrefabError(ptr + "/transform", "transform type '" +
                                                          DemangledTypeName(typeid(transform)) +
                                                          "' is not registered");
            }
            // A missing type reads back as "Transform", so only other transform types are named.
            if (*type != "Transform") t["type"] = *type;
            PrefabArchive ar(t, ctx, false, ptr + "/transform");
            go.transform()->Serialize(ar);
            node["transform"] = std::move(t);
        }
        nlohmann::json comps = nlohmann::json::array();
        // Slot 0 is the transform, written above under its own key.
        for (size_t i = 1; i < go.components().size(); ++i) {
            Component* c = go.components()[i].get();
            if (c->IsDestroyPending()) continue;
            // Uses the count of components written so far, not i, so the pointer matches the
            // position in the JSON.
            std::string cptr = ptr + "/components/" + std::to_string(comps.size());
            const std::string* type = ComponentRegistry::NameOf(*c);
            if (!type) {
                ComponentRegistry::WarnUnregistered(typeid(*c));
                throw PrefabError(cptr, "component type '" + DemangledTypeName(typeid(*c)) +
                                            "' is not registered, so it cannot be copied or saved");
            }
            nlohmann::json cn = nlohmann::json::object();
            cn["type"] = *type;
            PrefabArchive ar(cn, ctx, false, cptr);
            c->Serialize(ar);
            comps.push_back(std::move(cn));
        }
        if (!comps.empty()) node["components"] = std::move(comps);
        nlohmann::json children = nlohmann::json::array();
        for (auto& child : go.children()) {
            if (child->IsDestroyPending()) continue;
            children.push_back(Write(
                *child, ctx, ptr + "/children/" + std::to_string(children.size()), depth + 1));
        }
        if (!children.empty()) node["children"] = std::move(children);
        return node;
    }
};

// Builds a tree and, for the outermost call, resolves its references. A call made while the
// context already has a root leaves its fixes in the queue for the outer build, whose tree may
// hold the targets.
std::unique_ptr<GameObject> BuildGameObject(const nlohmann::json& node, PrefabContext& ctx,
                                            const std::string& pointer) {
    bool top = ctx.root == nullptr;
    auto go = PrefabBuilder::Build(node, ctx, pointer);
    if (top) {
        // References resolve once the whole tree exists; a failure drops the whole tree.
        auto deferred = std::move(ctx.deferred);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
        // context is used again.
        ctx.deferred.clear();
        for (auto& fix : deferred)
            fix();
        // Cleared only after the fixes have run, because they look up their paths from this root;
        // a null root lets the context start another tree.
        ctx.root = nullptr;
    }
    return go;
}

nlohmann::json WriteGameObject(const GameObject& root, PrefabContext& ctx) {
    // The root is swapped for the duration of the write, so paths are relative to the object being
    // written, and the earlier one is put back afterwards.
    GameObject* savedRoot = ctx.root;
    ctx.root = const_cast<GameObject*>(&root);
    auto node = PrefabBuilder::Write(root, ctx, "");
    ctx.root = savedRoot;
    return node;
}

namespace {
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < text.size() && i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}
} // namespace

// Parses the text but builds nothing, so unknown types, layers or assets show up only when the
// prefab is instantiated. On failure it returns null and fills *error if the caller gave one. The
// resolver is not set here; a prefab that names assets needs one before it is instantiated.
std::shared_ptr<Prefab> Prefab::FromText(std::string name, const std::string& text,
                                         std::string origin, std::string* error) {
    auto p = std::make_shared<Prefab>();
    p->name = std::move(name);
    p->origin = origin;
    // Runs before the parser, so text nested too deeply is rejected without being parsed. Zero
    // means the depth is fine; any other value is the byte position to report.
    if (std::size_t at = JsonNestingTooDeepAt(text)) {
        auto [line, col] = LineAndColumn(text, at);
        if (error)
            *error = origin + ": line " + std::to_string(line) + ", column " + std::to_string(col) +
                     ": nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return nullptr;
    }
    try {
        p->data = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's byte position also counts from 1, as LineAndColumn expects.
        auto [line, col] = LineAndColumn(text, e.byte);
        if (error)
            *error = origin + ": line " + std::to_string(line) + ", column " + std::to_string(col) +
                     ": malformed JSON (" + e.what() + ")";
        return nullptr;
    } catch (const std::exception& e) {
        // Range errors (a number beyond a double) carry no position; the reason names the text.
        if (error) *error = origin + ": malformed JSON (" + JsonReason(e) + ")";
        return nullptr;
    }
    return p;
}

std::string DescribePrefabError(const std::string& origin, const PrefabError& error) {
    // An empty pointer means the top object and is shown as "/", so a message reads like
    // "door.json: at /children/0/layer: " followed by the reason.
    return origin + ": at " + (error.pointer.empty() ? std::string("/") : error.pointer) + ": " +
           error.what();
}

namespace {
// Where build errors end: they are logged and become a null result, which Place and PlaceAt pass
// on to the caller.
std::unique_ptr<GameObject> BuildLogged(const nlohmann::json& node, PrefabContext& ctx) {
    try {
        return BuildGameObject(node, ctx, "");
    } catch (const PrefabError& e) {
        Debug::LogError(DescribePrefabError(ctx.origin, e));
    } catch (const std::exception& e) {
        // Build turns its own failures into PrefabError, but the deferred fixes run outside it, so
        // another exception thrown by an assign arrives here without a pointer.
        Debug::LogError(ctx.origin + ": " + e.what());
    }
    return nullptr;
}

// Copies an object by writing it to JSON and building that again. Both halves must share one
// context, because the JSON holds only indices into the asset and external tables that the writing
// half filled. The original must not be null; the Instantiate overloads check that.
std::unique_ptr<GameObject> CloneDetached(const GameObject* original) {
    PrefabContext ctx;
    ctx.origin = original->name;
    ctx.sameProcessClone = true;
    nlohmann::json node;
    try {
        node = WriteGameObject(*original, ctx);
    } catch (const PrefabError& e) {
        Debug::LogError("Instantiate " + DescribePrefabError(original->name, e));
        return nullptr;
    }
    // With no root set, BuildGameObject treats the copy as a new outermost tree and resolves
    // references within it, not within the original.
    ctx.root = nullptr;
    return BuildLogged(node, ctx);
}

std::unique_ptr<GameObject> PrefabDetached(const Prefab& prefab) {
    PrefabContext ctx;
    // Errors name the origin if there is one, otherwise the prefab's name.
    ctx.origin = prefab.origin.empty() ? prefab.name : prefab.origin;
    ctx.resolver = prefab.resolver;
    return BuildLogged(prefab.data, ctx);
}

// Attaches a finished tree, so a failed build never leaves a partial object under the parent. The
// top object's stored name is replaced: a prefab "Door" gives "Door(Clone)", and copying that
// object gives "Door(Clone)(Clone)".
GameObject* Place(std::unique_ptr<GameObject> go, const std::string& baseName, Transform* parent,
                  bool worldPositionStays) {
    if (!go) return nullptr;
    go->name = baseName + "(Clone)";
    return AttachGameObject(std::move(go), parent, worldPositionStays);
}

GameObject* PlaceAt(std::unique_ptr<GameObject> go, const std::string& baseName,
                    const glm::vec3& position, const glm::quat& rotation, Transform* parent) {
    if (!go) return nullptr;
    go->name = baseName + "(Clone)";
    // The object has no parent yet, so its local position and rotation are also its world ones.
    // Attaching with true for worldPositionStays then keeps them, which makes the caller's values
    // world-space even under a moved or rotated parent.
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalRotation(rotation);
    return AttachGameObject(std::move(go), parent, true);
}
} // namespace

GameObject* Instantiate(const Prefab& prefab, Transform* parent, bool worldPositionStays) {
    return Place(PrefabDetached(prefab), prefab.name, parent, worldPositionStays);
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    // Checked here because the call below reads original->name as well as copying the object.
    if (!original) {
        Debug::LogError("Instantiate: the object to copy is null");
        return nullptr;
    }
    return Place(CloneDetached(original), original->name, parent, worldPositionStays);
}

GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return PlaceAt(PrefabDetached(prefab), prefab.name, position, rotation, parent);
}

GameObject* Instantiate(const GameObject* original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent) {
    if (!original) {
        Debug::LogError("Instantiate: the object to copy is null");
        return nullptr;
    }
    return PlaceAt(CloneDetached(original), original->name, position, rotation, parent);
}

} // namespace engine
