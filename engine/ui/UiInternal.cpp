/*
 * Bad content values are turned into usable ones here, with a log message that names the component
 * type, object path and field. The clamps return the value to use, while the Report functions only
 * log and leave the choice to their caller. The UiAccess functions are plain forwards into the
 * components, defined here where the full types are included.
 */
#include "engine/ui/internal/UiInternal.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"
#include "engine/events/PersistentEvent.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/LayoutElement.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine::detail {
namespace {

// "Text on 'Canvas/Title': alignment"
std::string Where(const Component* owner, std::string_view field) {
    const std::string type = owner ? owner->GetType().name : std::string("UI");
    return type + " on '" + ObjectPath(owner) + "': " + std::string(field);
}

}  // namespace

// %g keeps six significant digits and drops trailing zeros: 0.5 stays 0.5 and 1234567 becomes
// 1.23457e+06, well within the buffer.
std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void UiAccess::CheckForChanges(LayoutGroup& group) { group.CheckForChanges(); }
void UiAccess::CheckForChanges(LayoutElement& element) { element.CheckForChanges(); }
void UiAccess::CheckForChanges(ContentSizeFitter& fitter) { fitter.CheckForChanges(); }
// The call is virtual, so a Toggle also updates its graphic here.
void UiAccess::RefreshState(Selectable& selectable) { selectable.RefreshState(); }

void ReportContentValue(const Component* owner, std::string_view field, const std::string& problem) {
    Log::ErrorOnce(Where(owner, field) + " " + problem);
}

void ReportUnknownEnum(const Component* owner, std::string_view field, std::int64_t value,
                       const EnumInfo& info, std::int64_t fallback) {
    const char* name = info.NameOf(fallback);
    // A fallback that has no name itself is printed as its number.
    Log::ErrorOnce(Where(owner, field) + " " + std::to_string(value) + " is not a known " + info.name +
                   "; using " + (name ? name : std::to_string(fallback)));
}

int ClampedInt(const Component* owner, std::string_view field, int value, int low, int high) {
    if (value >= low && value <= high) return value;
    const int used = value < low ? low : high;
    Log::ErrorOnce(Where(owner, field) + " " + std::to_string(value) + " is out of range (" +
                   std::to_string(low) + " to " + std::to_string(high) + "); using " + std::to_string(used));
    return used;
}

float ClampedFloat(const Component* owner, std::string_view field, float value, float low, float high,
                   float fallback) {
    // NaN fails both comparisons and so falls through to the fallback, which is used as given,
    // without clamping. With bounds 0 and 10, -2 gives 0 and 12 gives 10.
    if (value >= low && value <= high) return value;
    const float used = !std::isfinite(value) ? fallback : value < low ? low : high;
    // The widest float as a bound means "no bound" to an author.
    constexpr float WIDEST = std::numeric_limits<float>::max();
    // The message mentions only real bounds: a low of 0 with the widest float as high reads "0 or
    // more".
    std::string range;
    if (low > -WIDEST && high < WIDEST)
        range = FormatNumber(low) + " to " + FormatNumber(high);
    else if (low > -WIDEST)
        range = FormatNumber(low) + " or more";
    else if (high < WIDEST)
        range = FormatNumber(high) + " or less";
    else
        range = "a finite number";
    Log::ErrorOnce(Where(owner, field) + " " + FormatNumber(value) + " is out of range (" + range +
                   "); using " + FormatNumber(used));
    return used;
}

}  // namespace engine::detail
