#pragma once
// Text in the world, in world units: fontSize is the em size in world units and the anchor
// says which point of the text sits at the object's position. Glyphs are rasterised at the
// size the text has on screen for the camera drawing it, so it stays crisp as the camera
// zooms. Multi-line text is aligned by the anchor's horizontal part.

#include <memory>
#include <string>

#include "engine/render/Font.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/TextLayout.hpp"

namespace engine {

class TextMesh : public Renderer {
    ENGINE_TYPE(TextMesh, Renderer)

public:
    std::string text;
    Color color = Color::white();
    float fontSize = 0.5f;
    FontStyle fontStyle = FontStyle::NORMAL;
    TextAnchor anchor = TextAnchor::MIDDLE_CENTER;
    float lineSpacing = 1.0f;
    std::shared_ptr<Font> font;  // null: Font::Default()

    Bounds bounds() const override;
    // The layout as last built (for a camera of `pixelsPerUnit` screen pixels per unit).
    const TextLayout& Layout(float pixelsPerUnit) const;

    static void Reflect(Reflector<TextMesh>& r);

protected:
    void Draw(RenderBatch& batch) override;

private:
    mutable TextLayout layout;
    mutable TextSettings builtSettings;
    mutable std::string builtText;
    mutable bool built = false;
};

}  // namespace engine
