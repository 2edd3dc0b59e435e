#pragma once
// Engine-internal: builds object trees from template and scene JSON, copies trees, and
// writes trees back to JSON. The format is documented in content/README.md.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/data/Json.hpp"

namespace engine::content {

// Where "ref" paths start: a template's root, or the roots of a scene.
struct RefScope {
    GameObject* root = nullptr;
    const std::vector<GameObject*>* sceneRoots = nullptr;
};

class ObjectBuilder {
public:
    // `source` names the file in messages ("Levels/Level1").
    explicit ObjectBuilder(std::string source);

    // Builds one object node (and its subtree) under `parent`. The result is not live: no
    // callbacks have run. Returns null when the node itself is unusable.
    GameObject* Build(const Json& node, Transform* parent, const RefScope& scope);
    // Resolves every {"ref"} read so far. Call once the whole tree or scene exists.
    void ResolveReferences();

    int errorCount() const { return errors; }

private:
    struct PendingRef {
        GameObject* owner;  // object whose component holds the field (kept for messages)
        void* field;
        const ValueType* type;
        RefScope scope;
        std::string path;
        std::string componentType;
        int componentIndex = 0;
        std::string where;
    };

    void Error(const std::string& where, const std::string& message);
    GameObject* BuildPlain(const Json& node, Transform* parent, const RefScope& scope, const std::string& where);
    GameObject* BuildInstance(const Json& node, Transform* parent, const RefScope& scope, const std::string& where);
    void ApplyObjectKeys(GameObject* go, const Json& node, const RefScope& scope, const std::string& where);
    void ApplyComponentFields(Component* c, const Json& fields, const RefScope& scope, const std::string& where,
                              bool skipType);
    bool ReadValue(const Json& value, const ValueType& type, void* address, GameObject* owner,
                   const RefScope& scope, const std::string& where);
    Object* FindRefTarget(const PendingRef& ref);

    std::string source;
    std::vector<PendingRef> refs;
    int errors = 0;
};

using ObjectMap = std::unordered_map<const Object*, Object*>;

// Copies a tree (not live) under `parent`; fills `map` with original -> copy for every
// object and component of the tree.
GameObject* CloneTree(const GameObject* original, Transform* parent, ObjectMap& map);

// The tree as JSON in the template format (nested instances come out flattened).
Json SerializeTree(const GameObject* root);

// Reads a whole template file into a prototype (in the hidden template scene).
GameObject* BuildPrototype(const Json& document, const std::string& source);

}  // namespace engine::content
