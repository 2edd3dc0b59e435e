/*
 * Lays out children as equal cells in a grid, in four passes that depend on each other. The
 * horizontal input pass collects the children and reports minimum and preferred widths; the
 * vertical input pass reuses that list and, in flexible mode, the width the rect has by then to
 * count rows. The horizontal set pass only gives the children their size, and the vertical set
 * pass places them on both axes. Settings are read through the Safe getters, so the passes work
 * from the same checked values.
 */
#include "engine/ui/GridLayoutGroup.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/internal/UiInternal.hpp"

namespace engine {
namespace {
// More fixed columns or rows than this is a typing error, not a layout.
constexpr int MAX_CONSTRAINT_COUNT = 10000;
// Without the a + b - 1 of the usual form, which overflows for a count near the int limit.
int CeilDiv(int a, int b) { return b > 0 ? a / b + (a % b != 0 ? 1 : 0) : a; }
// How many steps of `step` fit in `space`, at least 1 and at most `n` (more than one per
// child is never needed, and a tiny cell would not fit an int).
int FitCount(float space, float step, int n) {
    // The 0.001 keeps a rounding error from losing a cell that fits exactly: a space of 330 with
    // step 110 must give 3, not 2. The comparison with the limit is made in float, before the
    // conversion, so a huge quotient never reaches the int.
    const int most = std::max(1, n);
    // Written as a negation so that NaN lands here too. A zero or negative step comes from spacing
    // that cancels the cell, such as 100 and -100, and then all children go on one line.
    if (!(step > 0.0f)) return most;
    const float fit = std::floor((space + 0.001f) / step);
    return fit >= static_cast<float>(most) ? most : std::max(1, Mathf::FloorToInt(fit));
}
}  // namespace

ENGINE_REGISTER(GridLayoutGroup);

// Fields are exposed raw, so an out-of-range value can be stored; it is dealt with when the layout
// reads it.
void GridLayoutGroup::Reflect(Reflector<GridLayoutGroup>& r) {
    r.field("cellSize", &GridLayoutGroup::cellSize);
    r.field("spacing", &GridLayoutGroup::spacing);
    r.field("startCorner", &GridLayoutGroup::startCorner);
    r.field("startAxis", &GridLayoutGroup::startAxis);
    r.field("constraint", &GridLayoutGroup::constraint);
    r.field("constraintCount", &GridLayoutGroup::constraintCount);
}

// The base values come first, then these in a fixed order. Enums and the count become floats
// because the list holds nothing else.
void GridLayoutGroup::AppendSettings(std::vector<float>& out) const {
    LayoutGroup::AppendSettings(out);
    out.insert(out.end(), {cellSize.x, cellSize.y, spacing.x, spacing.y, static_cast<float>(startCorner),
                           static_cast<float>(startAxis), static_cast<float>(constraint),
                           static_cast<float>(constraintCount)});
}

// The lower bound of 1 matters because the result is used as a divisor for rows and columns.
int GridLayoutGroup::SafeConstraintCount() const {
    return detail::ClampedInt(this, "constraintCount", constraintCount, 1, MAX_CONSTRAINT_COUNT);
}

GridConstraint GridLayoutGroup::SafeConstraint() const {
    return detail::KnownEnum(this, "constraint", constraint, GridConstraint::FLEXIBLE);
}

Vector2 GridLayoutGroup::SafeCell() const {
    constexpr float MAX = std::numeric_limits<float>::max();
    return {detail::ClampedFloat(this, "cellSize.x", cellSize.x, 0.0f, MAX, 0.0f),
            detail::ClampedFloat(this, "cellSize.y", cellSize.y, 0.0f, MAX, 0.0f)};
}

// Unlike the cell size, spacing may be negative, which makes cells overlap.
Vector2 GridLayoutGroup::SafeSpacing() const {
    constexpr float MAX = std::numeric_limits<float>::max();
    return {detail::ClampedFloat(this, "spacing.x", spacing.x, -MAX, MAX, 0.0f),
            detail::ClampedFloat(this, "spacing.y", spacing.y, -MAX, MAX, 0.0f)};
}

// Must run before the other passes, since it fills the child list they read.
void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    const int n = static_cast<int>(children.size());
    const GridConstraint mode = SafeConstraint();
    int minColumns = 1, preferredColumns = 1;
    if (mode == GridConstraint::FIXED_COLUMN_COUNT) {
        minColumns = preferredColumns = SafeConstraintCount();
    } else if (mode == GridConstraint::FIXED_ROW_COUNT) {
        minColumns = preferredColumns = std::max(1, CeilDiv(n, SafeConstraintCount()));
    } else {
        // Flexible mode prefers a roughly square grid: 5 children give a root of 2.24, so 3
        // columns. The minimum stays at one column.
        preferredColumns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    }
    const Vector2 cell = SafeCell(), gap = SafeSpacing();
    const float pad = PaddingAlong(0);
    // Each column is counted with a gap and the one after the last is taken off: 3 columns of 100
    // with spacing 10 need 3 * 110 - 10 = 320, plus padding.
    SetLayoutInputForAxis(pad + (cell.x + gap.x) * static_cast<float>(minColumns) - gap.x,
                          pad + (cell.x + gap.x) * static_cast<float>(preferredColumns) - gap.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(children.size());
    const Vector2 cell = SafeCell(), gap = SafeSpacing();
    const GridConstraint mode = SafeConstraint();
    int minRows = 1;
    if (mode == GridConstraint::FIXED_COLUMN_COUNT) {
        minRows = CeilDiv(n, SafeConstraintCount());
    } else if (mode == GridConstraint::FIXED_ROW_COUNT) {
        minRows = SafeConstraintCount();
    } else {
        // Needs the final width, so the horizontal layout has to be applied first. Adding one gap
        // to the space makes up for the last column having none: an inner width of 320 gives 330 /
        // 110 = 3 columns.
        const int columns = FitCount(RectSize(0) - PaddingAlong(0) + gap.x, cell.x + gap.x, n);
        minRows = CeilDiv(n, columns);
    }
    const float space = PaddingAlong(1) + (cell.y + gap.y) * static_cast<float>(minRows) - gap.y;
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const Vector2 cell = SafeCell(), gap = SafeSpacing();
    if (axis == 0) {
        // Sizes first; positions need the final height and come with the vertical pass.
        for (RectTransform* child : children) {
            // The offset 0 is a placeholder that the vertical pass overwrites.
            SetChildAlongAxis(child, 0, 0.0f, cell.x);
            SetChildAlongAxis(child, 1, 0.0f, cell.y);
        }
        return;
    }
    const int n = static_cast<int>(children.size());
    // Also keeps the clamps below valid, as their upper bound is n and must not fall under 1.
    if (n == 0) return;
    const float width = RectSize(0), height = RectSize(1);
    const GridConstraint mode = SafeConstraint();
    int countX = 1, countY = 1;
    if (mode == GridConstraint::FIXED_COLUMN_COUNT) {
        countX = SafeConstraintCount();
        countY = CeilDiv(n, countX);
    } else if (mode == GridConstraint::FIXED_ROW_COUNT) {
        countY = SafeConstraintCount();
        countX = CeilDiv(n, countY);
    } else {
        countX = FitCount(width - PaddingAlong(0) + gap.x, cell.x + gap.x, n);
        countY = FitCount(height - PaddingAlong(1) + gap.y, cell.y + gap.y, n);
    }
    const GridCorner corner = detail::KnownEnum(this, "startCorner", startCorner, GridCorner::UPPER_LEFT);
    const GridAxis mainAxis = detail::KnownEnum(this, "startAxis", startAxis, GridAxis::HORIZONTAL);
    // Relies on the declared order of GridCorner: odd values are the right corners, and values
    // from 2 up are the lower ones.
    const int cornerX = static_cast<int>(corner) % 2;
    const int cornerY = static_cast<int>(corner) / 2;
    int perMainAxis, actualX, actualY;
    if (mainAxis == GridAxis::HORIZONTAL) {
        // Limited to n so the block covers only cells in use: 3 children under a fixed count of 5
        // columns are aligned as 3 columns wide.
        perMainAxis = std::clamp(countX, 1, n);
        actualX = perMainAxis;
        actualY = CeilDiv(n, perMainAxis);
    } else {
        perMainAxis = std::clamp(countY, 1, n);
        actualY = perMainAxis;
        actualX = CeilDiv(n, perMainAxis);
    }
    const Vector2 required{static_cast<float>(actualX) * cell.x + static_cast<float>(actualX - 1) * gap.x,
                           static_cast<float>(actualY) * cell.y + static_cast<float>(actualY - 1) * gap.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (mainAxis == GridAxis::HORIZONTAL) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors within the used block. With 3 per row, child 3 is at column 0 of row 1; from a
        // right corner it moves to column 2, so an incomplete last row hugs the starting side.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        RectTransform* child = children[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (cell.x + gap.x) * static_cast<float>(x), cell.x);
        SetChildAlongAxis(child, 1, start.y + (cell.y + gap.y) * static_cast<float>(y), cell.y);
    }
}

}  // namespace engine
