#pragma once
// Text in its rect, laid out by TextLayout: UTF-8, "\n" line breaks, wrapping at the rect's
// width (horizontalOverflow WRAP) or not (OVERFLOW), lines that do not fit the height dropped
// (verticalOverflow TRUNCATE) or drawn past it (OVERFLOW), alignment in the rect, and the CJK
// fallback face for characters the font lacks. fontSize is in canvas units; glyphs are
// rasterised at the size they have on the output, so text stays crisp at any canvas scale.
//
// The layout is kept and rebuilt only when the text, a setting, the rect or the output
// density changes, so a HUD that sets the same text every frame costs a string compare.
// Localize sets it through TextTarget.

#include <memory>
#include <string>

#include "engine/i18n/TextTarget.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/TextLayout.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/LayoutInterfaces.hpp"

namespace engine {

ENGINE_ENUM(HorizontalWrapMode, WRAP, OVERFLOW)
ENGINE_ENUM(VerticalWrapMode, TRUNCATE, OVERFLOW)

class Text : public Graphic, public ILayoutElement, public TextTarget {
    ENGINE_TYPE(Text, Graphic)

public:
    std::string text;
    std::shared_ptr<Font> font;  // null: the game's font family (with its CJK fallback)
    float fontSize = 14.0f;
    FontStyle fontStyle = FontStyle::NORMAL;
    TextAnchor alignment = TextAnchor::UPPER_LEFT;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::WRAP;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::OVERFLOW;
    float lineSpacing = 1.0f;

    void SetText(std::string value) { text = std::move(value); }
    void SetLocalizedText(const std::string& value) override { text = value; }

    // The size the text wants: its widest line unwrapped, and the height of its lines wrapped
    // at the rect's current width.
    float preferredWidth() const;
    float preferredHeight() const;

    float LayoutPreferred(int axis) const override {
        return axis == 0 ? preferredWidth() : preferredHeight();
    }
    float LayoutMin(int /*axis*/) const override { return 0.0f; }
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    bool IsLayoutActive() const override { return isActiveAndEnabled(); }

    // The layout as drawn (built now if needed).
    const TextLayout& layout() const;

    Rect DrawBounds() const override;
    void CheckForChanges() override;

    static void Reflect(Reflector<Text>& r);

protected:
    void OnPopulate(const UiDrawContext& context) override;

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        float fontSize = 0.0f;
        float pixelsPerUnit = 0.0f;
        FontStyle style = FontStyle::NORMAL;
        TextAnchor alignment = TextAnchor::UPPER_LEFT;
        float lineSpacing = 1.0f;
        bool wrap = false;
        bool truncate = false;
        Rect rect;
        bool built = false;
    };
    // Output pixels per canvas unit for this text, as the canvas will draw it.
    float EstimatePixelsPerUnit() const;
    TextSettings Settings(float pixelsPerUnit, const Rect& rect) const;
    // The layout for this density and the current rect, rebuilt only when something changed.
    const TextLayout& Build(float pixelsPerUnit) const;

    mutable TextLayout laidOut;
    mutable Key key;
    mutable float lastDrawPixelsPerUnit = 0.0f;
    // Preferred sizes of the whole text (the drawn layout may be truncated).
    mutable float fullWidth = 0.0f;
    mutable float fullHeight = 0.0f;
    // What the last frame saw, to tell the layout when the text's size may have changed.
    std::string seenText;
    const Font* seenFont = nullptr;
    float seenSize = 0.0f;
    FontStyle seenStyle = FontStyle::NORMAL;
    float seenLineSpacing = 1.0f;
    HorizontalWrapMode seenWrap = HorizontalWrapMode::WRAP;
    bool seenOnce = false;
};

}  // namespace engine
