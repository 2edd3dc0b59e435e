#pragma once
// Engine-internal: reads object trees from template and scene JSON. The format is documented
// in content/README.md. Copying trees is ObjectCopier's job, writing them back ObjectWriter's.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Template.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Handle.hpp"
#include "engine/data/Json.hpp"

namespace engine::content {

// Templates loaded inside one another at once; a deeper one is left out and reported.
constexpr int MAX_TEMPLATE_DEPTH = 32;
// Per built tree (a template or a scene), counting what nested instances bring with them.
constexpr int MAX_TEMPLATE_INSTANCES = 4096;
constexpr int MAX_TEMPLATE_OBJECTS = 65536;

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
    TreeSize size() const { return built; }

private:
    // One step from a field down to the reference inside it: a record's field, or (with no
    // field) an element of a list.
    struct FieldStep {
        const FieldInfo* field = nullptr;
        std::size_t index = 0;
    };
    // Where a value is written, as a way down from its component rather than an address: a
    // later write may move a list's elements, and then the way down still finds the right
    // place, or finds that the value it led to was replaced.
    struct FieldSite {
        Handle<Component> component;
        const FieldInfo* field = nullptr;
        int write = 0;  // which write of the field this value belongs to
        std::vector<FieldStep> steps;
    };
    struct PendingRef {
        FieldSite site;
        RefScope scope;
        std::string path;
        std::string componentType;
        int componentIndex = 0;
        std::string where;
    };

    void Error(const std::string& where, const std::string& message);
    GameObject* BuildPlain(const Json& node, Transform* parent, const RefScope& scope,
                           const std::string& where);
    GameObject* BuildInstance(const Json& node, Transform* parent, const RefScope& scope,
                              const std::string& where);
    void ApplyOverrides(GameObject* instance, const Json& overrides, const RefScope& scope,
                        const std::string& templatePath, const std::string& where);
    void ApplyObjectKeys(GameObject* go, const Json& node, const RefScope& scope, const std::string& where);
    void ApplyComponentFields(Component* c, const Json& fields, const RefScope& scope,
                              const std::string& where, bool skipType);
    bool ReadValue(const Json& value, const ValueType& type, void* address, FieldSite& site,
                   const RefScope& scope, const std::string& where);
    bool ReadAsset(const Json& value, const ValueType& type, void* address, const std::string& where);
    // Whether a tree of this size still fits; reports the first time it does not.
    bool Fits(TreeSize more, const std::string& where, const std::string& what);
    void* FindRefField(const FieldSite& site, const ValueType*& type) const;
    Object* FindRefTarget(const PendingRef& ref, const ValueType& type);

    std::string source;
    std::vector<PendingRef> refs;
    std::map<std::pair<const Component*, const FieldInfo*>, int> fieldWrites;
    int writes = 0;
    TreeSize built;
    bool instanceCapReported = false;
    bool objectCapReported = false;
    int errors = 0;
};

// Reads a whole template file into a prototype (in the hidden template scene). `size` gets
// what the tree holds.
GameObject* BuildPrototype(const Json& document, const std::string& source, TreeSize* size = nullptr);

}  // namespace engine::content
