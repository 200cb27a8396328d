/*
 * Places the tree of UI rects in the window and answers pointer presses from the result. Layout
 * sends each root through Walk and WalkChildren, which fill the draw list and the hit targets in
 * the same back-to-front order, and FindCover then looks for a shade and computes the digest.
 * HandleInput lays out again when there is a press, a release or a queued action, lets the
 * navigation act, and only then resolves the pointer. The lists hold plain pointers to objects and
 * components, so they may be followed only while those exist.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "engine/ui/UINavigation.h"

namespace engine {

namespace {

// Maps a rect's layout space to window pixels with y up: p * scale + offset.
struct Frame {
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};
    glm::vec2 Apply(glm::vec2 p) const { return p * scale + offset; }
};

// min and size are in layout space, before any rect's own scale; frame takes them to the window.
struct Parent {
    glm::vec2 min;
    glm::vec2 size;
    Frame frame;
    float alpha;
};

// rect is null for an object without one, which sorts as order 0. The sequence number settles
// ties, since std::sort does not keep equal entries in order.
struct ChildEntry {
    int order;
    int sequence;
    GameObject* object;
    UIRect* rect;
};

// In window pixels with y down, like the pointer position it is tested against.
struct HitTarget {
    GameObject* object;
    glm::vec2 min;
    glm::vec2 size;
};

struct State {
    std::vector<UIDrawItem> items;
    std::vector<HitTarget> targets;
    // Children of the nodes being walked: each level appends its children, sorts that range and
    // walks it, then drops it again.
    std::vector<ChildEntry> scratch;
    int windowWidth = 0;
    int windowHeight = 0;
    float scale = 1.0f;
    const UIButton* pressed = nullptr;
    int cover = -1;
    // Kept from the layout: the draw list's objects may be gone by the time it is asked.
    float coverOpacity = 0.0f;
    std::uint64_t digest = 0;
};

State& S() {
    static State state = [] {
        State s;
        s.items.reserve(512);
        s.targets.reserve(128);
        s.scratch.reserve(512);
        return s;
    }();
    return state;
}

bool ByOrder(const ChildEntry& a, const ChildEntry& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
}

void Walk(GameObject* object, UIRect* rect, const Parent& parent);

void WalkChildren(GameObject* object, const Parent& parent) {
    State& s = S();
    const std::size_t begin = s.scratch.size();
    int sequence = 0;
    for (GameObject* child : object->children()) {
        if (child->destroyed() || !child->activeSelf()) continue;
        UIRect* rect = child->GetComponent<UIRect>();
        s.scratch.push_back({rect ? rect->order : 0, sequence++, child, rect});
    }
    const std::size_t end = s.scratch.size();
    std::sort(s.scratch.begin() + static_cast<std::ptrdiff_t>(begin),
              s.scratch.begin() + static_cast<std::ptrdiff_t>(end), ByOrder);
    for (std::size_t i = begin; i < end; ++i) {
        // Copied, because the walk below appends to scratch and may reallocate it, which would
        // leave a reference dangling.
        const ChildEntry entry = s.scratch[i];
        Walk(entry.object, entry.rect, parent);
    }
    // Cuts back to this level's start, leaving the ranges of the levels above untouched.
    s.scratch.resize(begin);
}

void Walk(GameObject* object, UIRect* rect, const Parent& parent) {
    if (!rect) {
        WalkChildren(object, parent);
        return;
    }
    State& s = S();
    const float k = s.scale;
    // Along each axis: span between the anchor points, size added to it, pivot placed from the
    // lower anchor.
    const glm::vec2 anchorLo = parent.min + rect->anchorMin * parent.size;
    const glm::vec2 anchorHi = parent.min + rect->anchorMax * parent.size;
    const glm::vec2 span = anchorHi - anchorLo;
    // The span is already in window pixels, while the rect's size is in reference pixels and needs
    // k. Anchors 0 and 1 in a parent 540 wide with size -40 give 500 at k = 1.
    glm::vec2 size = span + rect->size * k;
    // Too wide for its height: narrowed about the pivot, which keeps its place.
    if (rect->maxAspect > 0.0f) size.x = std::min(size.x, rect->maxAspect * size.y);
    const glm::vec2 pivotPoint = anchorLo + rect->pivot * span + rect->anchoredPosition * k;
    // In that example a pivot of 0.5 sits at 270, so the rect starts at 270 - 250 = 20, a margin
    // of 20 on both sides.
    const glm::vec2 min = pivotPoint - rect->pivot * size;

    // The rect's own scale about its pivot applies to it and its children.
    Frame frame;
    frame.scale = parent.frame.scale * rect->scale;
    // Chosen so that the pivot maps to where the parent's frame puts it. With scale 0.5 and the
    // pivot at 100 under an identity parent the offset is 50: 100 stays at 100 and 120 moves to
    // 110.
    frame.offset = parent.frame.Apply(pivotPoint - rect->scale * pivotPoint);

    const glm::vec2 a = frame.Apply(min);
    const glm::vec2 b = frame.Apply(min + size);
    // A negative scale swaps the corners, so they are sorted again after the mapping.
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    // Layout has y up and the screen y down, so the upper edge becomes the minimum: in a window
    // 960 high, a top at 900 gives 60.
    rect->screenMin = {lo.x, static_cast<float>(s.windowHeight) - hi.y};
    rect->screenSize = hi - lo;
    rect->pixelScale = k * std::abs(frame.scale.y);

    const float alpha = parent.alpha * rect->alpha;
    const UIButton* focusedHere = nullptr;
    // A rect faded out draws nothing and takes no pointer, but its screen rect is set above and
    // its children are still walked.
    if (alpha > 0.001f) {
        UIDrawItem item;
        item.min = rect->screenMin;
        item.size = rect->screenSize;
        item.alpha = alpha;
        item.pixelScale = rect->pixelScale;
        bool target = false;
        if (const UIImage* image = object->GetComponent<UIImage>(); image && image->enabled()) {
            item.kind = image->image.empty() ? UIDrawItem::Kind::Panel : UIDrawItem::Kind::Image;
            item.image = image;
            s.items.push_back(item);
            // Only noted here, so that an object with both an image and a button is added as a
            // target once.
            target = image->raycastTarget;
        }
        if (const UIText* text = object->GetComponent<UIText>(); text && text->enabled()) {
            item.kind = UIDrawItem::Kind::Text;
            item.image = nullptr;
            item.text = text;
            s.items.push_back(item);
        }
        if (const UIButton* button = object->GetComponent<UIButton>();
            button && button->enabled()) {
            // A button takes the pointer whatever its image's raycastTarget says, and also while
            // it is not interactable.
            target = true;
            focusedHere = button;
        }
        // Added before the children are walked, so their targets come later and win in ButtonAt.
        if (target) s.targets.push_back({object, rect->screenMin, rect->screenSize});
    }
    // Children get the unscaled rect together with the frame; passing the screen rect would apply
    // the scale twice.
    WalkChildren(object, {min, size, frame, alpha});
    // The focus ring goes over the button and its caption.
    if (UINavigation::ShowsRingOn(focusedHere)) {
        const UIImage* face = object->GetComponent<UIImage>();
        for (const UINavigation::Ring& ring :
             UINavigation::RingsFor(face ? face->cornerRadius : 0.0f)) {
            // Padding is in reference pixels: 5 at a pixelScale of 2 is 10 window pixels on each
            // side, 20 more in width and height.
            const float pad = ring.padding * rect->pixelScale;
            UIDrawItem item;
            item.kind = UIDrawItem::Kind::Panel;
            item.image = ring.image;
            item.min = rect->screenMin - glm::vec2(pad);
            item.size = rect->screenSize + glm::vec2(2.0f * pad);
            item.alpha = alpha;
            item.pixelScale = rect->pixelScale;
            s.items.push_back(item);
        }
    }
}

// FNV-1a over the bytes of each value.
class Digest {
public:
    // Takes the raw bytes, so a struct with padding would bring in bytes that mean nothing. That
    // is why FindCover adds an item member by member.
    template <typename T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) value_ = (value_ ^ b) * 1099511628211ull;
    }
    // The length goes in first, so "ab" then "c" differs from "a" then "bc". A std::string must be
    // turned into a string_view by the caller, or the template would be chosen and hash the string
    // object's own bytes.
    void Add(std::string_view text) {
        Add(text.size());
        for (char c : text) value_ = (value_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

bool CoversWindow(const UIDrawItem& item, int widthPx, int heightPx) {
    if (item.kind != UIDrawItem::Kind::Panel || !item.image) return false;
    // The two alphas multiply: 0.8 times 0.6 is 0.48, just short of the 0.5 needed.
    if (item.alpha * item.image->color.a < UISystem::kCoverAlpha) return false;
    // Half a pixel of slack for the rounding of a stretched rect.
    return item.min.x <= 0.5f && item.min.y <= 0.5f &&
           item.min.x + item.size.x >= static_cast<float>(widthPx) - 0.5f &&
           item.min.y + item.size.y >= static_cast<float>(heightPx) - 0.5f;
}

void FindCover(State& s) {
    s.cover = -1;
    s.coverOpacity = 0.0f;
    // Goes from the back of the list, so the first hit is the topmost shade. Testing before the
    // decrement keeps the unsigned index from wrapping, also for an empty list.
    for (std::size_t i = s.items.size(); i-- > 0;)
        if (CoversWindow(s.items[i], s.windowWidth, s.windowHeight)) {
            s.cover = static_cast<int>(i);
            s.coverOpacity = s.items[i].alpha * s.items[i].image->color.a;
            break;
        }
    Digest d;
    d.Add(s.windowWidth);
    d.Add(s.windowHeight);
    // Without a shade, -1 becomes 0 and the whole list is hashed; with one, the shade itself is
    // included.
    for (std::size_t i = static_cast<std::size_t>(std::max(s.cover, 0)); i < s.items.size(); ++i) {
        const UIDrawItem& item = s.items[i];
        d.Add(item.kind);
        d.Add(item.min);
        d.Add(item.size);
        d.Add(item.alpha);
        d.Add(item.pixelScale);
        // Components count by address, so replacing one changes the digest even if the new one
        // looks the same.
        d.Add(static_cast<const void*>(item.image));
        d.Add(static_cast<const void*>(item.text));
        if (item.image) d.Add(std::string_view(item.image->image));
        if (item.text) d.Add(std::string_view(item.text->text));
    }
    s.digest = d.value();
}

// A rect below another, even with plain objects in between, is reached from that ancestor's walk.
// Taking it as a root too would list it twice.
bool HasRectAncestor(const GameObject* object) {
    for (const GameObject* p = object->parent(); p; p = p->parent())
        if (p->GetComponent<UIRect>()) return true;
    return false;
}

}  // namespace

float UISystem::ScaleFactor(int widthPx, int heightPx) {
    // The smaller ratio lets the whole canvas fit: 1080 x 2400 gives min(2, 2.5) = 2.
    return std::min(static_cast<float>(widthPx) / kReferenceWidth,
                    static_cast<float>(heightPx) / kReferenceHeight);
}

void UISystem::Layout(int widthPx, int heightPx) {
    State& s = S();
    s.items.clear();
    s.targets.clear();
    s.scratch.clear();
    s.windowWidth = widthPx;
    s.windowHeight = heightPx;
    s.scale = ScaleFactor(widthPx, heightPx);

    // Roots first, ordered like siblings.
    int sequence = 0;
    for (UIRect* rect : UIRect::All()) {
        GameObject* object = rect->gameObject();
        if (!object || rect->destroyed() || !object->activeInHierarchy() || HasRectAncestor(object))
            continue;
        s.scratch.push_back({rect->order, sequence++, object, rect});
    }
    std::sort(s.scratch.begin(), s.scratch.end(), ByOrder);
    // The roots stay at the front of scratch during the loop, as each walk appends behind them and
    // cuts back to there.
    const std::size_t roots = s.scratch.size();
    const Parent window{
        {0.0f, 0.0f}, {static_cast<float>(widthPx), static_cast<float>(heightPx)}, {}, 1.0f};
    for (std::size_t i = 0; i < roots; ++i) {
        const ChildEntry entry = s.scratch[i];
        Walk(entry.object, entry.rect, window);
    }
    s.scratch.clear();
    FindCover(s);
}

int UISystem::coverIndex() {
    return S().cover;
}

float UISystem::coverOpacity() {
    return S().coverOpacity;
}

std::uint64_t UISystem::overCoverDigest() {
    return S().digest;
}

const std::vector<UIDrawItem>& UISystem::drawList() {
    return S().items;
}

glm::ivec2 UISystem::windowSize() {
    return {S().windowWidth, S().windowHeight};
}

UIButton* UISystem::ButtonAt(glm::vec2 p) {
    const auto& targets = S().targets;
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        // The right and bottom edges are outside, so adjoining rects do not both claim the pixel
        // between them.
        if (p.x < it->min.x || p.y < it->min.y || p.x >= it->min.x + it->size.x ||
            p.y >= it->min.y + it->size.y)
            continue;
        // The topmost target takes the pointer; it belongs to the nearest button above it.
        for (GameObject* o = it->object; o; o = o->parent()) {
            UIButton* button = o->GetComponent<UIButton>();
            // A disabled button is passed over in favour of one further up, but one that is merely
            // not interactable is returned.
            if (button && button->isActiveAndEnabled()) return button;
        }
        return nullptr;
    }
    return nullptr;
}

void UISystem::HandleInput() {
    State& s = S();
    const bool pointer = Input::GetPointerDown() || Input::GetPointerUp();
    // Objects may have come, gone or moved since the frame was drawn: lay out afresh.
    if (pointer || UINavigation::pending()) Layout(s.windowWidth, s.windowHeight);
    // Runs every frame, so scope changes are followed without input too. It comes after the
    // layout, whose screen rects it reads.
    UINavigation::Apply();
    if (!pointer) return;
    const glm::vec2 p = Input::pointerPosition();
    if (Input::GetPointerDown()) {
        UIButton* button = ButtonAt(p);
        s.pressed = button;
        if (button && button->interactable && button->onPointerDown) button->onPointerDown();
    }
    // Not an else: a press and release within one frame run both blocks and still make a click.
    if (Input::GetPointerUp()) {
        // Only compared, never followed: the press may have outlived its button.
        const UIButton* pressed = s.pressed;
        // Cleared before the button is looked up, so a release elsewhere also ends the press.
        s.pressed = nullptr;
        if (!pressed) return;
        UIButton* button = ButtonAt(p);
        // pressed is not null here, so a match means that button is not null either.
        if (button == pressed) button->Click();
    }
}

void UISystem::Reset() {
    // The draw list and hit targets stay as they are until the next Layout.
    S().pressed = nullptr;
}

}  // namespace engine
