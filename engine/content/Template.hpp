#pragma once
// A template (the content's prefab): an object tree described in JSON, built once into a
// prototype that is never active and never updated. Instantiate copies the prototype.
// The prototype's components can be read without instantiating (data templates).

#include <string>

#include "engine/content/Asset.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Handle.hpp"

namespace engine {

// How much a tree holds, nested template instances included: what the caps on building count.
struct TreeSize {
    int objects = 0;
    int instances = 0;
};

class Template : public Asset {
public:
    ~Template() override;

    GameObject* root() const { return prototype.Get(); }
    template <class T>
    T* GetComponent() const {
        GameObject* r = root();
        return r ? r->template GetComponent<T>() : nullptr;
    }

private:
    friend struct TemplateAccess;
    Handle<GameObject> prototype;
    TreeSize size;
};

struct TemplateAccess {
    static void SetPrototype(Template& t, GameObject* root, TreeSize size) {
        t.prototype = root;
        t.size = size;
    }
    static TreeSize Size(const Template& t) { return t.size; }
};

}  // namespace engine
