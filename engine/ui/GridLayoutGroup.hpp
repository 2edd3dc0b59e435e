#pragma once
// Cells of one size in rows and columns, filled from startCorner along startAxis. The number
// of columns follows the width (FLEXIBLE) or is fixed by constraintCount (FIXED_COLUMN_COUNT;
// FIXED_ROW_COUNT fixes the rows instead). The block of cells is aligned in the padded rect by
// childAlignment. Children are sized to cellSize.

#include "engine/ui/LayoutGroup.hpp"

namespace engine {

ENGINE_ENUM(GridCorner, UPPER_LEFT, UPPER_RIGHT, LOWER_LEFT, LOWER_RIGHT)
ENGINE_ENUM(GridAxis, HORIZONTAL, VERTICAL)
ENGINE_ENUM(GridConstraint, FLEXIBLE, FIXED_COLUMN_COUNT, FIXED_ROW_COUNT)

class GridLayoutGroup : public LayoutGroup {
    ENGINE_TYPE(GridLayoutGroup, LayoutGroup)

public:
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    GridCorner startCorner = GridCorner::UPPER_LEFT;
    GridAxis startAxis = GridAxis::HORIZONTAL;
    GridConstraint constraint = GridConstraint::FLEXIBLE;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    static void Reflect(Reflector<GridLayoutGroup>& r);

protected:
    void AppendSettings(std::vector<float>& out) const override;

private:
    void SetCellsAlongAxis(int axis);
    int SafeConstraintCount() const;
    GridConstraint SafeConstraint() const;
    Vector2 SafeCell() const;
    Vector2 SafeSpacing() const;
};

}  // namespace engine
