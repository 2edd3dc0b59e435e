#include "engine/ui/GridLayoutGroup.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace engine {
namespace {
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }
}  // namespace

ENGINE_REGISTER(GridLayoutGroup);

void GridLayoutGroup::Reflect(Reflector<GridLayoutGroup>& r) {
    r.field("cellSize", &GridLayoutGroup::cellSize);
    r.field("spacing", &GridLayoutGroup::spacing);
    r.field("startCorner", &GridLayoutGroup::startCorner);
    r.field("startAxis", &GridLayoutGroup::startAxis);
    r.field("constraint", &GridLayoutGroup::constraint);
    r.field("constraintCount", &GridLayoutGroup::constraintCount);
}

void GridLayoutGroup::AppendSettings(std::vector<float>& out) const {
    LayoutGroup::AppendSettings(out);
    out.insert(out.end(), {cellSize.x, cellSize.y, spacing.x, spacing.y, static_cast<float>(startCorner),
                           static_cast<float>(startAxis), static_cast<float>(constraint),
                           static_cast<float>(constraintCount)});
}

int GridLayoutGroup::SafeConstraintCount() const {
    if (constraintCount >= 1) return constraintCount;
    Log::ErrorOnce("GridLayoutGroup on '" + gameObject()->name() +
                   "': constraintCount must be 1 or more; using 1");
    return 1;
}

Vector2 GridLayoutGroup::SafeCell() const {
    return {std::max(0.0f, Finite(cellSize.x)), std::max(0.0f, Finite(cellSize.y))};
}
Vector2 GridLayoutGroup::SafeSpacing() const { return {Finite(spacing.x), Finite(spacing.y)}; }

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    const int n = static_cast<int>(children.size());
    int minColumns = 1, preferredColumns = 1;
    if (constraint == GridConstraint::FIXED_COLUMN_COUNT) {
        minColumns = preferredColumns = SafeConstraintCount();
    } else if (constraint == GridConstraint::FIXED_ROW_COUNT) {
        minColumns = preferredColumns = std::max(1, CeilDiv(n, SafeConstraintCount()));
    } else {
        preferredColumns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    }
    const Vector2 cell = SafeCell(), gap = SafeSpacing();
    const float pad = static_cast<float>(padding.horizontal());
    SetLayoutInputForAxis(pad + (cell.x + gap.x) * static_cast<float>(minColumns) - gap.x,
                          pad + (cell.x + gap.x) * static_cast<float>(preferredColumns) - gap.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(children.size());
    const Vector2 cell = SafeCell(), gap = SafeSpacing();
    int minRows = 1;
    if (constraint == GridConstraint::FIXED_COLUMN_COUNT) {
        minRows = CeilDiv(n, SafeConstraintCount());
    } else if (constraint == GridConstraint::FIXED_ROW_COUNT) {
        minRows = SafeConstraintCount();
    } else {
        const float width = RectSize(0);
        const float step = cell.x + gap.x;
        const int columns =
            step > 0.0f
                ? std::max(1, Mathf::FloorToInt(
                                  (width - static_cast<float>(padding.horizontal()) + gap.x + 0.001f) / step))
                : std::max(1, n);
        minRows = CeilDiv(n, columns);
    }
    const float space =
        static_cast<float>(padding.vertical()) + (cell.y + gap.y) * static_cast<float>(minRows) - gap.y;
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const Vector2 cell = SafeCell(), gap = SafeSpacing();
    if (axis == 0) {
        // Sizes first; positions need the final height and come with the vertical pass.
        for (RectTransform* child : children) {
            SetChildAlongAxis(child, 0, 0.0f, cell.x);
            SetChildAlongAxis(child, 1, 0.0f, cell.y);
        }
        return;
    }
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    const float width = RectSize(0), height = RectSize(1);
    int countX = 1, countY = 1;
    if (constraint == GridConstraint::FIXED_COLUMN_COUNT) {
        countX = SafeConstraintCount();
        countY = CeilDiv(n, countX);
    } else if (constraint == GridConstraint::FIXED_ROW_COUNT) {
        countY = SafeConstraintCount();
        countX = CeilDiv(n, countY);
    } else {
        const float stepX = cell.x + gap.x, stepY = cell.y + gap.y;
        countX = stepX > 0.0f
                     ? std::max(1, Mathf::FloorToInt(
                                       (width - static_cast<float>(padding.horizontal()) + gap.x + 0.001f) /
                                       stepX))
                     : n;
        countY =
            stepY > 0.0f
                ? std::max(1, Mathf::FloorToInt(
                                  (height - static_cast<float>(padding.vertical()) + gap.y + 0.001f) / stepY))
                : n;
    }
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == GridAxis::HORIZONTAL) {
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
        if (startAxis == GridAxis::HORIZONTAL) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        RectTransform* child = children[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (cell.x + gap.x) * static_cast<float>(x), cell.x);
        SetChildAlongAxis(child, 1, start.y + (cell.y + gap.y) * static_cast<float>(y), cell.y);
    }
}

}  // namespace engine
