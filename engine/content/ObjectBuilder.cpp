#include "engine/content/ObjectBuilder.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/content/Resources.hpp"
#include "engine/content/Template.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

namespace engine::content {
namespace {

bool ReadNumber(const Json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

bool ReadFloats(const Json& v, float* out, int minCount, int maxCount, const char* const* keys) {
    if (v.is_array()) {
        int n = static_cast<int>(v.size());
        if (n < minCount || n > maxCount) return false;
        for (int i = 0; i < n; ++i) {
            double d;
            if (!ReadNumber(v[static_cast<std::size_t>(i)], d)) return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    if (v.is_object()) {
        for (int i = 0; i < maxCount; ++i) {
            auto it = v.find(keys[i]);
            if (it == v.end()) {
                if (i < minCount) return false;
                continue;
            }
            double d;
            if (!ReadNumber(*it, d)) return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHexColor(std::string_view s, Color& out) {
    if (!s.empty() && s[0] == '#') s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return false;
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

std::string Describe(const Json& v) {
    std::string text = json::Dump(v);
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

std::string PathOf(const GameObject* go, const GameObject* root) {
    std::string path;
    for (const Transform* t = go->transform(); t && t->gameObject() != root; t = t->parent()) {
        path = path.empty() ? t->name() : t->name() + "/" + path;
    }
    return path;
}

void MarkTreeNotLive(GameObject* go) {
    GameObjectAccess::SetHierarchyActive(go, false);
    for (Transform* c : go->transform()->Children()) MarkTreeNotLive(c->gameObject());
}

}  // namespace

ObjectBuilder::ObjectBuilder(std::string src) : source(std::move(src)) {}

void ObjectBuilder::Error(const std::string& where, const std::string& message) {
    ++errors;
    Log::Error(source + ": " + where + ": " + message);
}

GameObject* ObjectBuilder::Build(const Json& node, Transform* parent, const RefScope& scope) {
    std::string where = node.is_object() && node.contains("name") && node["name"].is_string()
                            ? node["name"].get<std::string>()
                            : std::string("(object)");
    if (parent) where = PathOf(parent->gameObject(), nullptr) + "/" + where;
    if (!node.is_object()) {
        Error(where, "an object entry must be a JSON object");
        return nullptr;
    }
    if (node.contains("template")) return BuildInstance(node, parent, scope, where);
    return BuildPlain(node, parent, scope, where);
}

GameObject* ObjectBuilder::BuildPlain(const Json& node, Transform* parent, const RefScope& scope,
                                      const std::string& where) {
    std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                         : std::string("GameObject");
    bool rect = false;
    if (auto t = node.find("transform"); t != node.end() && t->is_object()) {
        auto type = t->find("type");
        rect = type != t->end() && type->is_string() && type->get<std::string>() == "RectTransform";
    }
    GameObject* go = GameObjectAccess::CreateDetached(name, rect);
    if (rect && go->transform()->GetType().name != "RectTransform") Error(where, "RectTransform is not available");
    if (parent) go->transform()->SetParent(parent, false);
    RefScope inner = scope;
    if (!inner.root && !inner.sceneRoots) inner.root = go;

    ApplyObjectKeys(go, node, inner.root ? inner : scope, where);

    if (auto comps = node.find("components"); comps != node.end()) {
        if (!comps->is_array()) {
            Error(where, "\"components\" must be an array");
        } else {
            for (const Json& entry : *comps) {
                if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                    Error(where, "a component entry needs a \"type\" name");
                    continue;
                }
                std::string typeName = entry["type"].get<std::string>();
                const TypeInfo* type = TypeRegistry::Find(typeName);
                if (!type || !type->isComponent || !type->createComponent) {
                    Error(where, "unknown component type '" + typeName + "'");
                    continue;
                }
                Component* c = go->AddComponent(*type);
                if (!c) continue;
                ApplyComponentFields(c, entry, inner, where + "." + typeName, true);
            }
        }
    }
    if (auto kids = node.find("children"); kids != node.end()) {
        if (!kids->is_array()) {
            Error(where, "\"children\" must be an array");
        } else {
            for (const Json& child : *kids) Build(child, go->transform(), inner);
        }
    }
    return go;
}

GameObject* ObjectBuilder::BuildInstance(const Json& node, Transform* parent, const RefScope& scope,
                                         const std::string& where) {
    if (!node["template"].is_string()) {
        Error(where, "\"template\" must be a content path");
        return nullptr;
    }
    std::string path = node["template"].get<std::string>();
    auto tpl = Resources::Load(path);
    if (!tpl || !tpl->root()) {
        Error(where, "nested template '" + path + "' could not be loaded");
        return nullptr;
    }
    ObjectMap map;
    GameObject* go = CloneTree(tpl->root(), parent, map);
    RefScope outer = scope;
    if (!outer.root && !outer.sceneRoots) outer.root = go;
    ApplyObjectKeys(go, node, outer, where);

    if (auto overrides = node.find("overrides"); overrides != node.end()) {
        if (!overrides->is_object()) {
            Error(where, "\"overrides\" must map object paths to changes");
        } else {
            for (auto& [path2, change] : overrides->items()) {
                Transform* t = go->transform()->Find(path2);
                std::string w = where + "/" + path2;
                if (!t) {
                    Error(w, "override target '" + path2 + "' is not in template '" + path + "'");
                    continue;
                }
                if (!change.is_object()) {
                    Error(w, "an override must be a JSON object");
                    continue;
                }
                ApplyObjectKeys(t->gameObject(), change, outer, w);
                if (auto comps = change.find("components"); comps != change.end()) {
                    if (!comps->is_object()) {
                        Error(w, "override \"components\" must map type names to fields");
                        continue;
                    }
                    for (auto& [key, fields] : comps->items()) {
                        // "Type" is the first component of that type, "Type#2" the third.
                        std::string typeName = key;
                        int index = 0;
                        if (auto hash = key.find('#'); hash != std::string::npos) {
                            typeName = key.substr(0, hash);
                            index = std::atoi(key.c_str() + hash + 1);
                        }
                        const TypeInfo* type = TypeRegistry::Find(typeName);
                        Component* target = nullptr;
                        if (type) {
                            int seen = 0;
                            for (auto& c : t->gameObject()->Components())
                                if (c->GetType().IsA(*type) && seen++ == index) {
                                    target = c.get();
                                    break;
                                }
                        }
                        if (!target) {
                            Error(w, "no component '" + key + "' to override");
                            continue;
                        }
                        ApplyComponentFields(target, fields, outer, w + "." + key, false);
                    }
                }
            }
        }
    }
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (const Json& entry : *comps) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                Error(where, "a component entry needs a \"type\" name");
                continue;
            }
            Component* c = go->AddComponent(entry["type"].get<std::string>());
            if (c) ApplyComponentFields(c, entry, outer, where + "." + entry["type"].get<std::string>(), true);
        }
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (const Json& child : *kids) Build(child, go->transform(), outer);
    return go;
}

void ObjectBuilder::ApplyObjectKeys(GameObject* go, const Json& node, const RefScope& scope,
                                    const std::string& where) {
    if (auto v = node.find("name"); v != node.end() && v->is_string()) go->SetName(v->get<std::string>());
    if (auto v = node.find("tag"); v != node.end()) {
        if (v->is_string())
            go->SetTag(v->get<std::string>());
        else
            Error(where, "\"tag\" must be text");
    }
    if (auto v = node.find("layer"); v != node.end()) {
        if (v->is_number_integer())
            go->layer = v->get<int>();
        else
            Error(where, "\"layer\" must be a whole number");
    }
    if (auto v = node.find("active"); v != node.end()) {
        if (v->is_boolean())
            GameObjectAccess::SetActiveSilently(go, v->get<bool>());
        else
            Error(where, "\"active\" must be true or false");
    }
    if (auto v = node.find("transform"); v != node.end()) {
        if (!v->is_object())
            Error(where, "\"transform\" must be a JSON object");
        else
            ApplyComponentFields(go->transform(), *v, scope, where + ".transform", true);
    }
}

void ObjectBuilder::ApplyComponentFields(Component* c, const Json& fields, const RefScope& scope,
                                         const std::string& where, bool skipType) {
    if (!fields.is_object()) {
        Error(where, "component fields must be a JSON object");
        return;
    }
    const TypeInfo& type = c->GetType();
    for (auto& [key, value] : fields.items()) {
        if (skipType && key == "type") continue;
        if (key == "enabled") {
            if (auto* b = dynamic_cast<Behaviour*>(c); b && value.is_boolean())
                BehaviourAccess::SetEnabledSilently(*b, value.get<bool>());
            else
                Error(where, "\"enabled\" must be true or false on a behaviour");
            continue;
        }
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            Error(where, "unknown field '" + key + "' of " + type.name);
            continue;
        }
        ReadValue(value, *f->type, f->AddressIn(c), c->gameObject(), scope, where + "." + key);
    }
}

bool ObjectBuilder::ReadValue(const Json& v, const ValueType& type, void* addr, GameObject* owner,
                              const RefScope& scope, const std::string& where) {
    auto bad = [&](const char* expected) {
        Error(where, std::string("expected ") + expected + ", found " + Describe(v));
        return false;
    };
    double d = 0;
    switch (type.kind) {
        case ValueKind::BOOL:
            if (!v.is_boolean()) return bad("true or false");
            *static_cast<bool*>(addr) = v.get<bool>();
            return true;
        case ValueKind::INT32:
            if (!ReadNumber(v, d)) return bad("a number");
            *static_cast<int*>(addr) = static_cast<int>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
            if (d != std::trunc(d)) Error(where, "whole number expected; " + Describe(v) + " was truncated");
            return true;
        case ValueKind::INT64:
            if (!ReadNumber(v, d)) return bad("a number");
            *static_cast<std::int64_t*>(addr) = v.is_number_integer() ? v.get<std::int64_t>()
                                                                      : static_cast<std::int64_t>(std::trunc(d));
            return true;
        case ValueKind::FLOAT:
            if (!ReadNumber(v, d)) return bad("a number");
            *static_cast<float*>(addr) = static_cast<float>(d);
            return true;
        case ValueKind::DOUBLE:
            if (!ReadNumber(v, d)) return bad("a number");
            *static_cast<double*>(addr) = d;
            return true;
        case ValueKind::STRING:
            if (!v.is_string()) return bad("text");
            *static_cast<std::string*>(addr) = v.get<std::string>();
            return true;
        case ValueKind::ENUM: {
            if (v.is_string()) {
                auto value = type.enumInfo->ValueOf(v.get<std::string>());
                if (!value) return bad(("a member of " + type.enumInfo->name).c_str());
                type.setEnum(addr, *value);
                return true;
            }
            if (v.is_number_integer()) {
                type.setEnum(addr, v.get<std::int64_t>());
                return true;
            }
            return bad(("a member of " + type.enumInfo->name).c_str());
        }
        case ValueKind::VECTOR2: {
            static const char* const keys[] = {"x", "y"};
            float f[2] = {0, 0};
            if (!ReadFloats(v, f, 2, 2, keys)) return bad("[x, y]");
            *static_cast<Vector2*>(addr) = {f[0], f[1]};
            return true;
        }
        case ValueKind::VECTOR3: {
            static const char* const keys[] = {"x", "y", "z"};
            float f[3] = {0, 0, 0};
            if (!ReadFloats(v, f, 2, 3, keys)) return bad("[x, y, z]");
            *static_cast<Vector3*>(addr) = {f[0], f[1], f[2]};
            return true;
        }
        case ValueKind::COLOR: {
            Color c;
            if (v.is_string()) {
                if (!ParseHexColor(v.get<std::string>(), c)) return bad("\"#rrggbb\" or \"#rrggbbaa\"");
            } else {
                static const char* const keys[] = {"r", "g", "b", "a"};
                float f[4] = {1, 1, 1, 1};
                if (!ReadFloats(v, f, 3, 4, keys)) return bad("a colour");
                c = {f[0], f[1], f[2], f[3]};
            }
            *static_cast<Color*>(addr) = c;
            return true;
        }
        case ValueKind::RECT: {
            static const char* const keys[] = {"x", "y", "width", "height"};
            float f[4] = {0, 0, 0, 0};
            if (!ReadFloats(v, f, 4, 4, keys)) return bad("[x, y, width, height]");
            *static_cast<Rect*>(addr) = {f[0], f[1], f[2], f[3]};
            return true;
        }
        case ValueKind::ARRAY: {
            if (v.is_null()) {
                type.arrayResize(addr, 0);
                return true;
            }
            if (!v.is_array()) return bad("an array");
            type.arrayResize(addr, v.size());
            bool ok = true;
            for (std::size_t i = 0; i < v.size(); ++i)
                ok &= ReadValue(v[i], *type.element, type.arrayAt(addr, i), owner, scope,
                                where + "[" + std::to_string(i) + "]");
            return ok;
        }
        case ValueKind::RECORD: {
            if (!v.is_object()) return bad("an object of fields");
            const TypeInfo* rec = type.record();
            bool ok = true;
            for (auto& [key, value] : v.items()) {
                const FieldInfo* f = rec->FindField(key);
                if (!f) {
                    Error(where, "unknown field '" + key + "' of " + rec->name);
                    ok = false;
                    continue;
                }
                ok &= ReadValue(value, *f->type, f->Address(addr), owner, scope, where + "." + key);
            }
            return ok;
        }
        case ValueKind::OBJECT_REF: {
            if (v.is_null()) {
                type.setRef(addr, nullptr);
                return true;
            }
            if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string())
                return bad("{\"ref\": \"path\"} or null");
            PendingRef r;
            r.owner = owner;
            r.field = addr;
            r.type = &type;
            r.scope = scope;
            r.path = v["ref"].get<std::string>();
            if (auto c = v.find("component"); c != v.end() && c->is_string()) r.componentType = c->get<std::string>();
            if (auto i = v.find("index"); i != v.end() && i->is_number_integer()) r.componentIndex = i->get<int>();
            r.where = where;
            refs.push_back(std::move(r));
            return true;
        }
        case ValueKind::ASSET: {
            if (v.is_null()) {
                type.setAsset(addr, nullptr);
                return true;
            }
            std::string path;
            bool isTemplate = false;
            if (v.is_object() && v.contains("asset") && v["asset"].is_string()) {
                path = v["asset"].get<std::string>();
            } else if (v.is_object() && v.contains("template") && v["template"].is_string()) {
                path = v["template"].get<std::string>();
                isTemplate = true;
            } else {
                return bad("{\"asset\": \"path\"}, {\"template\": \"path\"} or null");
            }
            std::type_index wanted = isTemplate ? std::type_index(typeid(Template)) : type.assetType;
            auto asset = Resources::LoadByType(wanted, path, false);
            if (!asset) {
                Error(where, "content '" + path + "' not found");
                return false;
            }
            if (!type.setAsset(addr, asset)) {
                Error(where, "content '" + path + "' is not of the field's type");
                return false;
            }
            return true;
        }
    }
    return false;
}

Object* ObjectBuilder::FindRefTarget(const PendingRef& r) {
    GameObject* target = nullptr;
    std::string_view path = r.path;
    if (r.scope.root) {
        Transform* t = r.scope.root->transform()->Find(path);
        target = t ? t->gameObject() : nullptr;
    } else if (r.scope.sceneRoots) {
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (GameObject* root : *r.scope.sceneRoots)
            if (root->name() == first) {
                Transform* t = root->transform()->Find(rest);
                if (t) {
                    target = t->gameObject();
                    break;
                }
            }
    }
    if (!target) return nullptr;
    if (r.type->refToGameObject && r.componentType.empty()) return target;
    const TypeInfo* wanted = nullptr;
    if (!r.componentType.empty()) {
        wanted = TypeRegistry::Find(r.componentType);
        if (!wanted) return nullptr;
    } else {
        wanted = r.type->refTarget();
    }
    int seen = 0;
    for (auto& c : target->Components())
        if (c->GetType().IsA(*wanted) && seen++ == r.componentIndex) return c.get();
    return nullptr;
}

void ObjectBuilder::ResolveReferences() {
    for (auto& r : refs) {
        Object* target = FindRefTarget(r);
        if (!target) {
            Error(r.where, "reference '" + r.path + "'" +
                               (r.componentType.empty() ? std::string() : " (" + r.componentType + ")") +
                               " not found");
            continue;
        }
        if (!r.type->setRef(r.field, target)) Error(r.where, "reference '" + r.path + "' has the wrong type");
    }
    refs.clear();
}

// ---------------------------------------------------------------- copying

namespace {

void CopyTreeShape(const GameObject* src, Transform* parent, ObjectMap& map, GameObject*& out) {
    bool rect = src->transform()->GetType().name == "RectTransform";
    GameObject* go = GameObjectAccess::CreateDetached(src->name(), rect);
    go->SetTag(src->tag());
    go->layer = src->layer;
    GameObjectAccess::SetActiveSilently(go, src->activeSelf());
    if (parent) go->transform()->SetParent(parent, false);
    map[src] = go;
    const auto& comps = src->Components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const Component* sc = comps[i].get();
        Component* dc = nullptr;
        if (i == 0) {
            dc = go->transform();
        } else {
            const TypeInfo& t = sc->GetType();
            if (!t.createComponent) continue;
            dc = go->AddComponent(t);
        }
        if (!dc) continue;
        map[sc] = dc;
    }
    for (Transform* child : src->transform()->Children()) {
        GameObject* ignored = nullptr;
        CopyTreeShape(child->gameObject(), go->transform(), map, ignored);
    }
    out = go;
}

void RemapValue(const ValueType& type, void* addr, const ObjectMap& map) {
    switch (type.kind) {
        case ValueKind::OBJECT_REF: {
            Object* target = type.getRef(addr);
            if (!target) return;
            auto it = map.find(target);
            if (it != map.end()) type.setRef(addr, it->second);
            return;
        }
        case ValueKind::ARRAY: {
            std::size_t n = type.arraySize(addr);
            for (std::size_t i = 0; i < n; ++i) RemapValue(*type.element, type.arrayAt(addr, i), map);
            return;
        }
        case ValueKind::RECORD: {
            for (const FieldInfo* f : type.record()->AllFields()) RemapValue(*f->type, f->Address(addr), map);
            return;
        }
        default: return;
    }
}

}  // namespace

GameObject* CloneTree(const GameObject* original, Transform* parent, ObjectMap& map) {
    GameObject* root = nullptr;
    CopyTreeShape(original, parent, map, root);
    // Copy every reflected field, then point references inside the tree at the copies.
    std::vector<std::pair<const Component*, Component*>> pairs;
    for (auto& [src, dst] : map) {
        auto* sc = dynamic_cast<const Component*>(src);
        if (!sc) continue;
        auto* dc = static_cast<Component*>(dst);
        pairs.emplace_back(sc, dc);
    }
    for (auto& [sc, dc] : pairs) {
        for (const FieldInfo* f : sc->GetType().AllFields()) f->type->copy(f->AddressIn(dc), f->AddressIn(sc));
        if (auto* sb = dynamic_cast<const Behaviour*>(sc))
            BehaviourAccess::SetEnabledSilently(*static_cast<Behaviour*>(dc), sb->enabled());
    }
    for (auto& [sc, dc] : pairs)
        for (const FieldInfo* f : dc->GetType().AllFields()) RemapValue(*f->type, f->AddressIn(dc), map);
    for (auto& [sc, dc] : pairs) ComponentAccess::NotifyCopied(*dc, *sc);
    MarkTreeNotLive(root);
    return root;
}

// ---------------------------------------------------------------- writing

namespace {

// Floats go out as the shortest text that reads back as the same float (0.1, not 0.100000001).
Json FloatToJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return static_cast<double>(value);
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

std::string ColorToHex(Color c) {
    auto ch = [](float f) { return Mathf::Clamp(Mathf::RoundToInt(Mathf::Clamp01(f) * 255.0f), 0, 255); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", ch(c.r), ch(c.g), ch(c.b), ch(c.a));
    return buf;
}

Json WriteValue(const ValueType& type, const void* addr, const GameObject* root);

Json WriteRef(const ValueType& type, const void* addr, const GameObject* root) {
    Object* target = type.getRef(addr);
    if (!target) return nullptr;
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    const Component* comp = dynamic_cast<const Component*>(target);
    if (comp) go = comp->gameObject();
    if (!go || !go->transform()->IsChildOf(root->transform())) return nullptr;  // outside the tree
    Json out = Json::object();
    out["ref"] = PathOf(go, root);
    if (comp && !type.refToGameObject) {
        // Name the component when the field's type alone would not find the same one.
        const TypeInfo* fieldType = type.refTarget();
        int index = 0;
        for (auto& c : go->Components()) {
            if (c.get() == comp) break;
            if (c->GetType().IsA(comp->GetType())) ++index;
        }
        if (&comp->GetType() != fieldType || index > 0) out["component"] = comp->GetType().name;
        if (index > 0) out["index"] = index;
    } else if (comp) {
        out["component"] = comp->GetType().name;
    }
    return out;
}

Json WriteValue(const ValueType& type, const void* addr, const GameObject* root) {
    switch (type.kind) {
        case ValueKind::BOOL: return *static_cast<const bool*>(addr);
        case ValueKind::INT32: return *static_cast<const int*>(addr);
        case ValueKind::INT64: return *static_cast<const std::int64_t*>(addr);
        case ValueKind::FLOAT: return FloatToJson(*static_cast<const float*>(addr));
        case ValueKind::DOUBLE: return *static_cast<const double*>(addr);
        case ValueKind::STRING: return *static_cast<const std::string*>(addr);
        case ValueKind::ENUM: {
            std::int64_t v = type.getEnum(addr);
            if (const char* n = type.enumInfo->NameOf(v)) return std::string(n);
            return v;
        }
        case ValueKind::VECTOR2: {
            auto p = *static_cast<const Vector2*>(addr);
            return Json::array({p.x, p.y});
        }
        case ValueKind::VECTOR3: {
            auto p = *static_cast<const Vector3*>(addr);
            return Json::array({p.x, p.y, p.z});
        }
        case ValueKind::COLOR: return ColorToHex(*static_cast<const Color*>(addr));
        case ValueKind::RECT: {
            auto r = *static_cast<const Rect*>(addr);
            return Json::array({r.x, r.y, r.width, r.height});
        }
        case ValueKind::ARRAY: {
            Json out = Json::array();
            void* mutableAddr = const_cast<void*>(addr);
            std::size_t n = type.arraySize(addr);
            for (std::size_t i = 0; i < n; ++i) out.push_back(WriteValue(*type.element, type.arrayAt(mutableAddr, i), root));
            return out;
        }
        case ValueKind::RECORD: {
            Json out = Json::object();
            for (const FieldInfo* f : type.record()->AllFields()) out[f->name] = WriteValue(*f->type, f->Address(addr), root);
            return out;
        }
        case ValueKind::OBJECT_REF: return WriteRef(type, addr, root);
        case ValueKind::ASSET: {
            auto a = type.getAsset(addr);
            if (!a || a->path().empty()) return nullptr;
            Json out = Json::object();
            if (dynamic_cast<const Template*>(a.get()))
                out["template"] = a->path();
            else
                out["asset"] = a->path();
            return out;
        }
    }
    return nullptr;
}

Json WriteComponent(const Component* c, const GameObject* root) {
    Json out = Json::object();
    out["type"] = c->GetType().name;
    if (auto* b = dynamic_cast<const Behaviour*>(c)) out["enabled"] = b->enabled();
    for (const FieldInfo* f : c->GetType().AllFields()) out[f->name] = WriteValue(*f->type, f->AddressIn(c), root);
    return out;
}

Json WriteObject(const GameObject* go, const GameObject* root) {
    Json out = Json::object();
    out["name"] = go->name();
    out["tag"] = go->tag();
    out["layer"] = go->layer;
    out["active"] = go->activeSelf();
    out["transform"] = WriteComponent(go->transform(), root);
    Json comps = Json::array();
    for (std::size_t i = 1; i < go->Components().size(); ++i) comps.push_back(WriteComponent(go->Components()[i].get(), root));
    out["components"] = std::move(comps);
    Json kids = Json::array();
    for (Transform* t : go->transform()->Children()) kids.push_back(WriteObject(t->gameObject(), root));
    out["children"] = std::move(kids);
    return out;
}

}  // namespace

Json SerializeTree(const GameObject* root) { return WriteObject(root, root); }

GameObject* BuildPrototype(const Json& document, const std::string& source) {
    ObjectBuilder builder(source);
    GameObject* root = builder.Build(document, nullptr, RefScope{});
    if (!root) return nullptr;
    builder.ResolveReferences();
    GameObjectAccess::SetPrototype(root, true);
    detail::AddRoot(detail::GetWorld().prototypeScene.get(), root);
    return root;
}

}  // namespace engine::content
