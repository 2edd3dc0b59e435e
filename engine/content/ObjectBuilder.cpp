/*
 * Turns template and scene JSON into object trees. Build sends a node to BuildPlain or
 * BuildInstance, and both come back to Build for the children, so a tree is made depth first.
 * Values are written into fields as they are read, except object references: a path may name an
 * object that does not exist yet, so these are queued and looked up by ResolveReferences after the
 * tree is complete. A problem is logged and counted, and the rest of the tree is still built.
 * BuildPrototype shows the needed order: build, resolve, mark as prototype, add to the prototype
 * scene.
 */
#include "engine/content/internal/ObjectBuilder.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

#include "engine/content/Resources.hpp"
#include "engine/content/internal/ObjectCopier.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/internal/World.hpp"
#include "engine/data/ContentValues.hpp"

namespace engine::content {
namespace {

// Content's own forms: a fraction for a whole number is truncated and reported, and a z or an alpha
// left out is 0 or 1, whatever the field held (as content/README.md documents).
constexpr values::FieldRules TEMPLATE_RULES{.fraction = values::Fraction::TRUNCATE_AND_REPORT,
                                            .keepOmitted = false};

// Walks up from the object and puts each parent's name in front, so a Label in a Panel in a Menu
// gives "Menu/Panel/Label".
std::string PathOf(const GameObject* go) {
    std::string path;
    for (const Transform* t = go->transform(); t; t = t->parent())
        path = path.empty() ? t->name() : t->name() + "/" + path;
    return path;
}

// Compares whole segments: "a/../b" climbs, "..a/b" does not. A path that climbs and comes back
// inside is refused as well.
bool ClimbsOut(std::string_view path) {
    while (!path.empty()) {
        auto slash = path.find('/');
        if (path.substr(0, slash) == "..") return true;
        // After the last segment the path becomes empty, which ends the loop.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return false;
}

// "Text" is the first Text of an object, "Text#2" the third. False for a malformed key.
bool ParseComponentKey(const std::string& key, std::string& typeName, int& index) {
    // For "Text#2" the type name is "Text" and the digits are "2"; without a '#', substr takes the
    // whole key and the index stays 0.
    auto hash = key.find('#');
    typeName = key.substr(0, hash);
    index = 0;
    if (hash == std::string::npos) return !typeName.empty();
    std::string_view digits = std::string_view(key).substr(hash + 1);
    // from_chars would accept a minus sign, so "Text#-1" has to be stopped here. "#2" and "Text#"
    // fail here too.
    if (typeName.empty() || digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // A number too large for an int comes back as an error code, so such a key counts as malformed
    // instead of picking some other index.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    return ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

// ---------------------------------------------------------------- objects

ObjectBuilder::ObjectBuilder(std::string src) : source(std::move(src)) {}

// Does not stop the build. The caller decides whether to skip one value, one component or the
// whole node.
void ObjectBuilder::Error(const std::string& where, const std::string& message) {
    ++errors;
    Log::Error(source + ": " + where + ": " + message);
}

// Reserves room before anything is created. The totals grow only when both limits hold, so a
// refused node uses up nothing and a smaller one after it may still fit. Reaching a limit exactly
// is allowed.
bool ObjectBuilder::Fits(TreeSize more, const std::string& where, const std::string& what) {
    if (built.instances + more.instances > MAX_TEMPLATE_INSTANCES) {
        ++errors;
        // The message appears once per builder, while each refusal still adds to the error count.
        // A huge file would otherwise fill the log with the same line.
        if (!instanceCapReported)
            Log::Error(source + ": " + where + ": more than " + std::to_string(MAX_TEMPLATE_INSTANCES) +
                       " nested template instances: " + what +
                       " is left out, as is anything else past the limit");
        instanceCapReported = true;
        return false;
    }
    if (built.objects + more.objects > MAX_TEMPLATE_OBJECTS) {
        ++errors;
        if (!objectCapReported)
            Log::Error(source + ": " + where + ": more than " + std::to_string(MAX_TEMPLATE_OBJECTS) +
                       " objects: " + what + " is left out, as is anything else past the limit");
        objectCapReported = true;
        return false;
    }
    // Both totals change together, after both tests, so a node refused for its objects has not
    // already used up instances.
    built.instances += more.instances;
    built.objects += more.objects;
    return true;
}

// Returns null for a node that cannot be used. The name for messages is worked out first, so that
// even a rejected entry can be located.
GameObject* ObjectBuilder::Build(const Json& node, Transform* parent, const RefScope& scope) {
    std::string where = node.is_object() && node.contains("name") && node["name"].is_string()
                            ? node["name"].get<std::string>()
                            : std::string("(object)");
    // The parent is already linked into the tree, so its path can be read here. For the top node
    // the name stands alone.
    if (parent) where = PathOf(parent->gameObject()) + "/" + where;
    if (!node.is_object()) {
        Error(where, "an object entry must be a JSON object");
        return nullptr;
    }
    // The key's presence alone decides. A "template" that is not text is reported by BuildInstance
    // and not built as a plain object.
    if (node.contains("template")) return BuildInstance(node, parent, scope, where);
    return BuildPlain(node, parent, scope, where);
}

// Creates the object, links it to its parent, then applies object keys, components and children in
// that order. A bad component or child is skipped and the object is kept.
GameObject* ObjectBuilder::BuildPlain(const Json& node, Transform* parent, const RefScope& scope,
                                      const std::string& where) {
    if (!Fits(TreeSize{1, 0}, where, "this object")) return nullptr;
    std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                                                                         : std::string("GameObject");
    // The kind of transform has to be known when the object is created, so "type" is read ahead
    // here. The other transform fields wait for ApplyObjectKeys.
    bool rect = false;
    if (auto t = node.find("transform"); t != node.end() && t->is_object()) {
        auto type = t->find("type");
        rect = type != t->end() && type->is_string() && type->get<std::string>() == "RectTransform";
    }
    GameObject* go = GameObjectAccess::CreateDetached(name, rect);
    // The object may come back with another transform. That is reported, and the build carries on
    // with the transform it got.
    if (rect && go->transform()->GetType().name != "RectTransform")
        Error(where, "RectTransform is not available");
    if (parent) go->transform()->SetParent(parent, false);
    RefScope inner = scope;
    // With no scope given, this object is the top of the document and becomes the start of "ref"
    // paths for itself and everything below it. A scope passed in, from a template root or from
    // scene roots, is kept.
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
                // The registry also holds types that are not components or have no factory, and
                // those cannot be added to an object.
                if (!type || !type->isComponent || !type->createComponent) {
                    Error(where, "unknown component type '" + typeName + "'");
                    continue;
                }
                Component* c = go->AddComponent(*type);
                if (!c) continue;
                // The entry's "type" key sits among its fields, hence the true: it is skipped
                // instead of being reported as an unknown field.
                ApplyComponentFields(c, entry, inner, where + "." + typeName, true);
            }
        }
    }
    if (auto kids = node.find("children"); kids != node.end()) {
        if (!kids->is_array()) {
            Error(where, "\"children\" must be an array");
        } else {
            // The result is not needed, because a child links itself to the parent while it is
            // built. A null just means that child is left out.
            for (const Json& child : *kids) Build(child, go->transform(), inner);
        }
    }
    return go;
}

// Clones the loaded template, then applies the node's own keys, the overrides, extra components
// and extra children. The order matters: where two of these write the same field, the later one
// wins.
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
    // The nested tree is charged in full, plus one for this instance. A template counting 5
    // objects and 2 instances adds 5 objects and 3 instances, so nesting cannot get around the
    // limits.
    TreeSize size = TemplateAccess::Size(*tpl);
    if (!Fits(TreeSize{size.objects, size.instances + 1}, where, "'" + path + "'")) return nullptr;
    // CloneTree uses the map to turn the copy's inner references towards the copy. Nothing here
    // reads it afterwards.
    ObjectMap map;
    GameObject* go = CloneTree(tpl->root(), parent, map);
    RefScope outer = scope;
    // References written in this node start from the enclosing document's root, not from the
    // instance. If the instance is itself the top node, the two are the same object.
    if (!outer.root && !outer.sceneRoots) outer.root = go;
    ApplyObjectKeys(go, node, outer, where);

    // Runs before the extra components and children are added, so override paths and "#" indexes
    // see just what the template supplied.
    if (auto overrides = node.find("overrides"); overrides != node.end()) {
        if (!overrides->is_object())
            Error(where, "\"overrides\" must map object paths to changes");
        else
            ApplyOverrides(go, *overrides, outer, path, where);
    }
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (const Json& entry : *comps) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                Error(where, "a component entry needs a \"type\" name");
                continue;
            }
            Component* c = go->AddComponent(entry["type"].get<std::string>());
            if (c)
                ApplyComponentFields(c, entry, outer, where + "." + entry["type"].get<std::string>(), true);
        }
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (const Json& child : *kids) Build(child, go->transform(), outer);
    return go;
}

// Each key is a path from the instance's root, and its value holds object keys plus an optional
// map of components. A bad entry is reported and skipped while the others still apply.
void ObjectBuilder::ApplyOverrides(GameObject* instance, const Json& overrides, const RefScope& scope,
                                   const std::string& templatePath, const std::string& where) {
    // Each object and each component is overridden once: a second key for the same one ("" and
    // ".", or "Text" and "Text#0") is a mistake in the content, and would write over the first.
    std::map<const GameObject*, std::string> objectKeys;
    std::map<const Component*, std::string> componentKeys;
    for (auto& [path, change] : overrides.items()) {
        std::string w = where + "/" + path;
        Transform* t = ClimbsOut(path) ? nullptr : instance->transform()->Find(path);
        // The text test comes first, so Find is not called with a climbing path. The IsChildOf
        // test then refuses a result outside the instance; the instance's own root is let through
        // explicitly, being no child of itself.
        if (ClimbsOut(path) || (t && t != instance->transform() && !t->IsChildOf(instance->transform()))) {
            Error(w, "override path '" + path + "' leaves the instance");
            continue;
        }
        if (!t) {
            Error(w, "override target '" + path + "' is not in template '" + templatePath + "'");
            continue;
        }
        if (!change.is_object()) {
            Error(w, "an override must be a JSON object");
            continue;
        }
        GameObject* target = t->gameObject();
        // emplace leaves the first path in place when the object is already known, so the message
        // can name both spellings. The repeat is dropped whole, its components included.
        if (auto [it, fresh] = objectKeys.emplace(target, path); !fresh) {
            Error(w, "object overridden more than once: '" + path + "' names the same object as '" +
                         it->second + "'; the repeat is ignored");
            continue;
        }
        ApplyObjectKeys(target, change, scope, w);
        auto comps = change.find("components");
        if (comps == change.end()) continue;
        if (!comps->is_object()) {
            Error(w, "override \"components\" must map type names to fields");
            continue;
        }
        // The object's own keys have been applied by now, so a mistake in one component key costs
        // that component's changes and nothing else.
        for (auto& [key, fields] : comps->items()) {
            std::string typeName;
            int index = 0;
            if (!ParseComponentKey(key, typeName, index)) {
                Error(w, "bad component key '" + key +
                             "': write \"Type\" or \"Type#2\" for the third of a type");
                continue;
            }
            const TypeInfo* type = TypeRegistry::Find(typeName);
            Component* component = nullptr;
            if (type) {
                int seen = 0;
                // Counts components that are of the type or derive from it. Because of the &&,
                // `seen` grows on matches alone: for "Text#2" the first two matches compare 0 and
                // 1, and the third compares 2 and is taken.
                for (auto& c : target->Components())
                    if (c->GetType().IsA(*type) && seen++ == index) {
                        component = c.get();
                        break;
                    }
            }
            if (!component) {
                Error(w, "no component '" + key + "' to override");
                continue;
            }
            // The map is keyed by the component and not by the text, so a key naming a base type
            // and one naming the derived type also collide when they reach the same component.
            if (auto [it, fresh] = componentKeys.emplace(component, key); !fresh) {
                Error(w, "component overridden more than once: '" + key + "' names the same component as '" +
                             it->second + "'; the repeat is ignored");
                continue;
            }
            // Here the type comes from the map key, so skipType is false and a "type" entry is
            // looked up like any other field.
            ApplyComponentFields(component, fields, scope, w + "." + key, false);
        }
    }
}

// Shared by plain objects, instances and overrides. A key that is absent leaves the object as it
// was, which lets an override change a single setting of the cloned template.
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
        // `layer` stays in scope in the else branch, which is how the failed read can still supply
        // its problem text.
        if (values::Read<int> layer = values::ReadInt(*v))
            go->layer = *layer;
        else
            Error(where, "layer: " + layer.problem);
    }
    if (auto v = node.find("active"); v != node.end()) {
        if (v->is_boolean())
            GameObjectAccess::SetActiveSilently(go, v->get<bool>());
        else
            Error(where, "\"active\" must be true or false");
    }
    // The transform is a component with reflected fields, so it takes the same path as the others,
    // including the tracking of repeated writes.
    if (auto v = node.find("transform"); v != node.end()) {
        if (!v->is_object())
            Error(where, "\"transform\" must be a JSON object");
        else
            ApplyComponentFields(go->transform(), *v, scope, where + ".transform", true);
    }
}

// Finds each key in the type's reflected fields and reads the value straight into the component's
// memory. An unknown field or bad value is reported and the remaining keys still apply.
void ObjectBuilder::ApplyComponentFields(Component* c, const Json& fields, const RefScope& scope,
                                         const std::string& where, bool skipType) {
    if (!fields.is_object()) {
        Error(where, "component fields must be a JSON object");
        return;
    }
    const TypeInfo& type = c->GetType();
    for (auto& [key, value] : fields.items()) {
        if (skipType && key == "type") continue;
        // Handled ahead of the field lookup, because it is set through BehaviourAccess. On a
        // component that is not a Behaviour the cast gives null and the key is an error.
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
        FieldSite site;
        site.component = c;
        site.field = f;
        // Each write gets a new number, and the map keeps the latest for this component and field.
        // If an instance's "transform" is write 4 and an override of its root sets the same field
        // as write 9, references queued under 4 are stale and FindRefField drops them.
        site.write = fieldWrites[{c, f}] = ++writes;
        ReadValue(value, *f->type, f->AddressIn(c), site, scope, where + "." + key);
    }
}

// ---------------------------------------------------------------- values

bool ObjectBuilder::ReadValue(const Json& v, const ValueType& type, void* addr, FieldSite& site,
                              const RefScope& scope, const std::string& where) {
    // The result says whether the value was accepted, with any problem already reported. For an
    // object reference, true can mean that it is merely queued.
    if (values::IsPlainKind(type.kind)) {
        // A value that cannot be used (the wrong kind, or a number beyond its field) leaves the field
        // as it was; a fraction for a whole number is truncated, and both are reported.
        values::Stored result = values::ReadField(v, type, addr, TEMPLATE_RULES);
        if (!result.problem.empty()) Error(where, result.problem);
        return result.stored;
    }
    switch (type.kind) {
        case ValueKind::ARRAY: {
            values::Read<const Json*> list = values::ReadList(v);
            if (!list) {
                Error(where, list.problem);
                return false;
            }
            const Json& elements = **list;
            // Sized before the elements are read, so each has a place to be written. A failed
            // element keeps its slot, and later indexes still match the JSON.
            type.arrayResize(addr, elements.size());
            bool ok = true;
            for (std::size_t i = 0; i < elements.size(); ++i) {
                // The steps record the way from the field down to this element, in case a
                // reference lies inside. A null field marks an array step. The pop restores the
                // trail for the next sibling.
                site.steps.push_back({nullptr, i});
                // &= does not short-circuit, so elements after a failed one are still read and
                // their errors reported.
                ok &= ReadValue(elements[i], *type.element, type.arrayAt(addr, i), site, scope,
                                values::ElementPath(where, i));
                site.steps.pop_back();
            }
            return ok;
        }
        case ValueKind::RECORD: {
            values::Read<const Json*> fields = values::ReadRecord(v);
            if (!fields) {
                Error(where, fields.problem);
                return false;
            }
            const TypeInfo* rec = type.record();
            bool ok = true;
            // Walks the JSON's keys and not the record's fields, so members left out of the JSON
            // are not touched.
            for (auto& [key, value] : (*fields)->items()) {
                const FieldInfo* f = rec->FindField(key);
                if (!f) {
                    Error(where, "unknown field '" + key + "' of " + rec->name);
                    ok = false;
                    continue;
                }
                site.steps.push_back({f, 0});
                ok &=
                    ReadValue(value, *f->type, f->Address(addr), site, scope, values::FieldPath(where, key));
                site.steps.pop_back();
            }
            return ok;
        }
        case ValueKind::OBJECT_REF: {
            values::Read<values::Reference> ref = values::ReadReference(v);
            if (!ref) {
                Error(where, ref.problem);
                return false;
            }
            // Clearing needs no lookup, so null is written at once and nothing is queued.
            if (ref->clear) {
                type.setRef(addr, nullptr);
                return true;
            }
            PendingRef r;
            // Copies the trail as it stands, since the caller pops its steps as soon as this
            // returns. The address is not stored, because an array resized later may move its
            // elements.
            r.site = site;
            r.scope = scope;
            r.path = ref->path;
            r.componentType = ref->component;
            r.componentIndex = ref->index;
            r.where = where;
            refs.push_back(std::move(r));
            return true;
        }
        case ValueKind::ASSET:
            return ReadAsset(v, type, addr, where);
        default:
            return false;
    }
}

// Content is loaded while the field is being read, unlike object references, because it does not
// depend on the tree being built. On failure the field is not set, unless setAsset itself changes
// it.
bool ObjectBuilder::ReadAsset(const Json& v, const ValueType& type, void* addr, const std::string& where) {
    values::Read<values::ContentPath> content = values::ReadContentPath(v);
    if (!content) {
        Error(where, content.problem);
        return false;
    }
    if (content->clear) {
        type.setAsset(addr, nullptr);
        return true;
    }
    // "sprite" is accepted beside "asset" but not beside "template"; any other extra key rejects
    // the value before anything is loaded.
    for (auto& [key, value] : v.items()) {
        if (key == (content->isTemplate ? "template" : "asset")) continue;
        if (!content->isTemplate && key == "sprite") continue;
        // A misspelt "sprite" would otherwise quietly give the sheet's first cut.
        Error(where, "unknown key '" + key + "' in " + values::Describe(v));
        return false;
    }
    const std::string& path = content->path;
    std::shared_ptr<Asset> asset;
    // With "sprite" a single named part is loaded, and LoadPart supplies the error text. Without
    // it the content is loaded whole.
    if (const Json* cut = values::Member(v, "sprite")) {
        if (!cut->is_string() || cut->get_ref<const std::string&>().empty()) {
            Error(where, "\"sprite\" must name a cut of the sheet, found " + values::Describe(*cut));
            return false;
        }
        std::string error;
        asset = Resources::LoadPart(type.assetType, path, cut->get_ref<const std::string&>(), &error);
        if (!asset) {
            Error(where, error);
            return false;
        }
    } else {
        // A template path is loaded as a Template whatever the field holds. A field of another
        // type is then caught by setAsset below.
        std::type_index wanted = content->isTemplate ? std::type_index(typeid(Template)) : type.assetType;
        asset = Resources::LoadByType(wanted, path, false);
        if (!asset) {
            Error(where, "content '" + path + "' not found");
            return false;
        }
    }
    if (!type.setAsset(addr, asset)) {
        Error(where, "content '" + path + "' is not of the field's type");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- references

void* ObjectBuilder::FindRefField(const FieldSite& site, const ValueType*& type) const {
    // Finds the field again from the component down. For steps {index 2}, {field target} on a
    // field `slots`, it goes from the array to slots[2] and on to slots[2].target. Null means that
    // the place no longer exists or has been written since.
    Component* c = site.component.Get();
    if (!c) return nullptr;
    // A field written again since: its new value came with references of its own.
    auto written = fieldWrites.find({c, site.field});
    if (written == fieldWrites.end() || written->second != site.write) return nullptr;
    void* addr = site.field->AddressIn(c);
    type = site.field->type;
    for (const FieldStep& step : site.steps) {
        if (step.field) {
            // Each step is checked against the type reached so far, and an index against the
            // current size, because the array may have shrunk since the reference was queued.
            if (type->kind != ValueKind::RECORD) return nullptr;
            addr = step.field->Address(addr);
            type = step.field->type;
        } else {
            if (type->kind != ValueKind::ARRAY || step.index >= type->arraySize(addr)) return nullptr;
            addr = type->arrayAt(addr, step.index);
            type = type->element;
        }
    }
    return type->kind == ValueKind::OBJECT_REF ? addr : nullptr;
}

// Finds the object by path, then picks the object itself or one of its components, depending on
// the reference and the field's type. Null covers a missing object, an unknown type and too few
// matching components.
Object* ObjectBuilder::FindRefTarget(const PendingRef& r, const ValueType& type) {
    GameObject* target = nullptr;
    std::string_view path = r.path;
    if (r.scope.root) {
        Transform* t = r.scope.root->transform()->Find(path);
        target = t ? t->gameObject() : nullptr;
    } else if (r.scope.sceneRoots) {
        // The first segment picks a scene root by name and the rest is searched below it:
        // "Menu/Panel/Label" looks for "Panel/Label" under "Menu". Roots may share a name, so the
        // search goes on until one of them has the rest.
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
    if (type.refToGameObject && r.componentType.empty()) return target;
    const TypeInfo* wanted = nullptr;
    if (!r.componentType.empty()) {
        wanted = TypeRegistry::Find(r.componentType);
        if (!wanted) return nullptr;
    } else {
        // With no component named, the field's own type decides, so a field for a Text takes a
        // Text on the target object.
        wanted = type.refTarget();
    }
    int seen = 0;
    // Counts the way override keys do: index 1 gives the second component that is of the wanted
    // type or derives from it.
    for (auto& c : target->Components())
        if (c->GetType().IsA(*wanted) && seen++ == r.componentIndex) return c.get();
    return nullptr;
}

// The field is found before the target, since its type decides what to look for. A reference that
// fails is reported and the others are still resolved; the queue is emptied at the end, so a
// second call does not repeat them.
void ObjectBuilder::ResolveReferences() {
    for (auto& r : refs) {
        const ValueType* type = nullptr;
        void* field = FindRefField(r.site, type);
        if (!field) continue;  // the value holding it was replaced by a later write
        Object* target = FindRefTarget(r, *type);
        if (!target) {
            Error(r.where, "reference '" + r.path + "'" +
                               (r.componentType.empty() ? std::string() : " (" + r.componentType + ")") +
                               " not found");
            continue;
        }
        if (!type->setRef(field, target)) Error(r.where, "reference '" + r.path + "' has the wrong type");
    }
    refs.clear();
}

// ---------------------------------------------------------------- prototypes

GameObject* BuildPrototype(const Json& document, const std::string& source, TreeSize* size) {
    ObjectBuilder builder(source);
    // The empty scope makes the document's top object the start of its "ref" paths.
    GameObject* root = builder.Build(document, nullptr, RefScope{});
    // Filled in even when the build failed, so the caller's value is set either way.
    if (size) *size = builder.size();
    if (!root) return nullptr;
    // Has to wait until Build has returned, because references may point to any part of the tree.
    builder.ResolveReferences();
    GameObjectAccess::SetPrototype(root, true);
    detail::AddRoot(detail::GetWorld().prototypeScene.get(), root);
    return root;
}

}  // namespace engine::content
