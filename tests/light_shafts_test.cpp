// The background light shafts: how the spawner deals trigger names to shafts of each size, and
// the shafts' own clips (dark at both ends of every loop, lit between, back at rest after one).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "effects/LightShaft.h"
#include "effects/LightShaftsSpawner.h"
#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"

namespace {

using engine::GameObject;

class LightShaftsTest : public testing_support::WorldTest {};

GameObject* MakeShaft(const std::vector<std::string>& names) {
    GameObject* object = GameObject::Create("shaft");
    auto* animator = object->AddComponent<engine::Animator>();
    for (const std::string& name : names)
        animator->AddClip({name, {{0.0f, {0, 0}, {1, 1}, 1.0f}}, true, nullptr});
    return object;
}

TEST_F(LightShaftsTest, DealsEveryNameOncePerCycleOfItsSize) {
    struct Case {
        int big, small;
        std::vector<std::string> bigNames, smallNames;
    };
    const std::vector<Case> cases = {
        {0, 3, {}, {"a", "b"}},  // three shafts, two names; no big shafts at all
        {3, 0, {"x", "y"}, {}},
        {2, 5, {"x", "y", "z"}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << c.big << " big, " << c.small << " small, seed " << seed);
            engine::World::Get().Shutdown();
            auto* spawner = GameObject::Create("spawner")->AddComponent<LightShaftsSpawner>();
            spawner->random.Seed(seed);
            spawner->bigLineTriggers = c.bigNames;
            spawner->smallLineTriggers = c.smallNames;
            for (int i = 0; i < c.big; ++i)
                spawner->bigLightShafts.push_back(MakeShaft(c.bigNames));
            for (int i = 0; i < c.small; ++i)
                spawner->smallLightShafts.push_back(MakeShaft(c.smallNames));

            // Wake order per size, read off in small steps.
            std::map<GameObject*, std::string> seen;
            std::vector<std::string> bigOrder, smallOrder;
            for (int frame = 0; frame < 2100; ++frame) {
                testing_support::StepFrames(1, 0.001f);
                for (bool small : {false, true}) {
                    for (GameObject* shaft :
                         small ? spawner->smallLightShafts : spawner->bigLightShafts) {
                        const std::string& name =
                            shaft->GetComponent<engine::Animator>()->current();
                        if (name.empty() || seen.count(shaft)) continue;
                        seen[shaft] = name;
                        (small ? smallOrder : bigOrder).push_back(name);
                    }
                }
            }
            ASSERT_EQ(bigOrder.size(), static_cast<std::size_t>(c.big));
            ASSERT_EQ(smallOrder.size(), static_cast<std::size_t>(c.small));
            for (bool small : {false, true}) {
                const auto& order = small ? smallOrder : bigOrder;
                const std::size_t m = (small ? c.smallNames : c.bigNames).size();
                // Each run of m wakers holds m different names.
                for (std::size_t start = 0; start < order.size(); start += m) {
                    std::set<std::string> cycle;
                    for (std::size_t k = start; k < std::min(order.size(), start + m); ++k)
                        cycle.insert(order[k]);
                    EXPECT_EQ(cycle.size(), std::min(m, order.size() - start));
                }
            }
        }
    }
}

TEST_F(LightShaftsTest, EveryClipLoopsFromDarkToDarkAndReturnsToRest) {
    for (bool big : {true, false}) {
        for (const char* name : big ? LightShaft::kBigTriggers : LightShaft::kSmallTriggers) {
            SCOPED_TRACE(name);
            engine::World::Get().Shutdown();
            GameObject* object = GameObject::Create("shaft");
            object->SetLocalPosition({1, 2, 3});
            object->SetLocalScale({4, 5, 1});
            auto* renderer = object->AddComponent<engine::MeshRenderer>();
            renderer->mesh = LightShaft::BeamMesh(2.0f);
            renderer->material = std::make_shared<engine::Material>(engine::ShaderKind::Additive);
            auto* shaft = object->AddComponent<LightShaft>();
            shaft->material = renderer->material;
            shaft->AddClips(big);
            ASSERT_TRUE(shaft->HasClip(name));

            shaft->SetTrigger(name);
            EXPECT_FALSE(renderer->enabled());
            EXPECT_FLOAT_EQ(renderer->material->GetColor("_Color").a, 0.0f);
            float brightest = 0.0f;
            glm::vec3 lastPosition{0.0f};
            // Past one whole loop (the longest is under 30 s), in 0.25 s steps.
            for (int step = 0; step < 120; ++step) {
                testing_support::StepFrames(1, 0.25f);
                brightest = std::max(brightest, renderer->material->GetColor("_Color").a);
                EXPECT_LE(renderer->material->GetColor("_Color").a, shaft->tint.a + 1e-6f);
                lastPosition = object->localPosition();
            }
            EXPECT_GT(brightest, 0.5f * shaft->tint.a);
            EXPECT_TRUE(shaft->playing());
            // It moved about its rest pose, never away from it.
            EXPECT_NEAR(lastPosition.z, 3.0f, 1e-5f);
            EXPECT_LT(glm::length(glm::vec2(lastPosition) - glm::vec2(1, 2)), 2.0f);
        }
    }
}

// On a window wider or narrower than the reference canvas the shafts keep their places across
// the view, so they spread over a wide sky instead of gathering in its middle third, and the
// beams keep their size and height.
TEST_F(LightShaftsTest, ShaftsSpreadWithTheViewsWidthAndKeepTheirSize) {
    GameObject* parent = GameObject::Create("Camera");
    LightShaftsSpawner* spawner = AddLightShafts({parent, 45.0f, 14.0f, 25.0f});
    // No clips start, so the beams' scales stay at rest.
    spawner->SetEnabled(false);
    std::vector<GameObject*> shafts = spawner->bigLightShafts;
    shafts.insert(shafts.end(), spawner->smallLightShafts.begin(), spawner->smallLightShafts.end());
    ASSERT_EQ(shafts.size(), 5u);
    // Across the parent, without the shafts' own animated offsets.
    const auto across = [](const GameObject* shaft) { return shaft->parent()->localPosition().x; };

    engine::UISystem::Layout(540, 960);
    testing_support::StepFrames(1);
    std::vector<float> reference;
    for (const GameObject* shaft : shafts) {
        reference.push_back(across(shaft));
        EXPECT_LE(std::abs(reference.back()), 14.0f);
    }
    const glm::vec3 scale = shafts[0]->localScale();

    struct Shape {
        int w, h;
        float factor;
    };
    for (const Shape shape : {Shape{1280, 720, 1280.0f / 720.0f * 960.0f / 540.0f},
                              Shape{720, 1600, 0.8f}, Shape{1080, 1920, 1.0f}}) {
        SCOPED_TRACE(std::to_string(shape.w) + " x " + std::to_string(shape.h));
        engine::UISystem::Layout(shape.w, shape.h);
        testing_support::StepFrames(1);
        for (std::size_t i = 0; i < shafts.size(); ++i)
            EXPECT_NEAR(across(shafts[i]), reference[i] * shape.factor, 1e-4f);
        EXPECT_EQ(shafts[0]->localScale(), scale);
    }
}

}  // namespace
