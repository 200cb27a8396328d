// The SETTINGS card, opened from the menu's dock and the pause card: the music and effects
// volumes (0 to 100 % in steps of 10, by Left and Right on the focused slider, a tap on its
// track or a drag along it), fullscreen on or off through the platform, CONTROLS (the HOW TO
// PLAY card for the device in use, over this one, which comes back when it closes), a like
// button for the maker's page and BACK. The SOUND switch elsewhere stays the mute of both
// volumes; the card says so beside them when it is off.
#pragma once

#include <array>
#include <string>

#include "engine/ui/UI.h"
#include "ui/ModalCard.h"

class HowToPlayCard;
class ShareUtils;

class SettingsCard : public ModalCard {
public:
    // Builds the card, hidden, under `parent`, with this component on `parent`. `controls` is
    // the HOW TO PLAY card that CONTROLS opens; `share` opens the like page (either may be
    // missing, and its button then does nothing).
    static SettingsCard* Build(engine::GameObject* parent, int focusLayer, HowToPlayCard* controls,
                               ShareUtils* share);

    enum class Volume { Music = 0, Effects = 1 };
    struct Slider {
        engine::UIButton* button = nullptr;
        // The track, the part of it filled up to the value, and the knob at the value.
        engine::UIRect* track = nullptr;
        engine::UIRect* fill = nullptr;
        engine::UIRect* knob = nullptr;
        engine::UIText* value = nullptr;
    };
    std::array<Slider, 2> sliders{};
    engine::UIButton* fullscreenButton = nullptr;
    engine::UIText* fullscreenCaption = nullptr;
    engine::UIButton* controlsButton = nullptr;
    engine::UIButton* likeButton = nullptr;
    engine::UIButton* backButton = nullptr;

    // The volume shown by a slider and kept by the sound.
    static int VolumeOf(Volume which);
    // Sets a volume (clamped to its steps) as the slider does: stored, applied, shown.
    void SetVolume(Volume which, int percent);
    // The percent a point at `x` window pixels along a slider's track stands for.
    int VolumeAt(Volume which, float x) const;
    void ToggleFullscreen();
    void ShowControls();
    void Like();

    // "80%", with the mute named when the SOUND switch is off.
    static std::string VolumeText(int percent, bool muted);

protected:
    void OnOpening() override;
    void Update() override;

private:
    void Refresh();
    void BuildSlider(Volume which, const char* caption, float top);
    HowToPlayCard* controls_ = nullptr;
    ShareUtils* share_ = nullptr;
    // The slider a press on its track is dragging, -1 for none.
    int dragging_ = -1;
};
