/*
 * Delegates both implicit conversions to ColorUtils, so the formulas stay in one place.
 */
#include "colour/StackColor.h"

#include "colour/ColorUtils.h"

StackColor::StackColor(const engine::Color& color) : StackColor(ColorUtils::FromColor(color)) {}

StackColor::operator engine::Color() const {
    return ColorUtils::ToColor(*this);
}
