/*
 * Each update measures how far the tower's top is from the limit, eases a fade value towards shown
 * or hidden, and writes colour and alpha to the band's material. With a sky set, the ink is worked
 * out again from its current gradient colours, so it follows a theme that changes during play.
 * Only the fade and breath values carry over between frames.
 */
#include "hud/LimitWarning.h"

#include <algorithm>
#include <cmath>

#include "board/SpawnController.h"
#include "colour/ColorUtils.h"
#include "colour/Contrast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"

float LimitWarning::LinesToLimit(const SpawnController& board) {
    if (board.spawnedClones.empty() || !board.currentPlayerStepContainer) return 1e9f;
    // The last clone counts as the tower's top. With the limit at 10, a top at 8.5 and pieces 0.5
    // high, 3 lines are left: one too many to warn.
    const float top = board.spawnedClones.back()->position().y;
    return (board.GameOverHeight() - top) / board.pieceHeight;
}

engine::Color LimitWarning::InkFor(std::initializer_list<engine::Color> skies) {
    const auto keeps = [skies](const engine::Color& ink) {
        engine::Color top = ink;
        top.a = kPeakAlpha;
        for (const engine::Color& behind : skies)
            if (contrast::Ratio(contrast::Over(top, behind), behind) < kMinRatio) return false;
        return true;
    };
    if (keeps(kWarm)) return kWarm;
    // The opaque ink's ratio that the blend needs grows as the ink darkens: search upwards.
    const float lightness = ColorUtils::FromColor(kWarm).l;
    engine::Color ink = kWarm;
    for (float ratio = 1.5f; ratio <= 21.0f; ratio += 0.25f) {
        ink = contrast::Deepen(kWarm, lightness, skies, ratio);
        if (keeps(ink)) break;
    }
    return ink;
}

void LimitWarning::Update() {
    if (!board || !band || !band->material) return;
    // An ended game or a stack being cleared is no longer a danger.
    const bool warn = !board->gameOver && !board->removingAllStack && Warns(LinesToLimit(*board));
    const float step = engine::Time::deltaTime / kFadeSeconds;
    // A reversal carries on from the present fade, so the band doesn't jump.
    shown_ = std::clamp(shown_ + (warn ? step : -step), 0.0f, 1.0f);
    band->SetEnabled(shown_ > 0.0f);
    if (shown_ <= 0.0f) {
        breath_ = 0.0f;
        return;
    }
    breath_ = std::fmod(breath_ + engine::Time::deltaTime / kBreathSeconds, 1.0f);
    // At full fade the alpha swings between 0.45 and about 0.34.
    const float dim = kBreathDepth * 0.5f * (1.0f - std::cos(breath_ * 6.2831853f));
    engine::Color ink = kWarm;
    if (sky) {
        const engine::Color top = sky->GetColor("_TopColor");
        const engine::Color bottom = sky->GetColor("_BottomColor");
        ink = InkFor({contrast::Sky(top, bottom, kRowTop), contrast::Sky(top, bottom, kRowBottom)});
    }
    ink.a = kPeakAlpha * shown_ * (1.0f - dim);
    band->material->SetColor("_Color", ink);
}
