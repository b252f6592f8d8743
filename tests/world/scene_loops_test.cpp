// Objects leaving the Scene while its update and animate loops run: every object still
// gets exactly one turn, whichever objects leave and however the table is reordered, and
// objects that left through leaveScene live until the loop is over.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/world/scene_rig.h"
#include "world/scene/scene.h"

namespace world {
namespace {

using testrig::SceneRig;

// Counts its turns in either loop and acts once when told; notes its deletion.
class TurnTaker final : public SceneObject {
public:
    TurnTaker(int id, std::vector<int>& deleted) : id(id), deleted(deleted) {
        dynamic = true;
        collidable = true;
    }
    ~TurnTaker() override { deleted.push_back(id); }
    void update(float) override { takeTurn(); }
    void animate(float) override { takeTurn(); }

    int id;
    int turns = 0;
    bool touchedAfterLeaving = false;
    std::function<void(TurnTaker&)> onTurn;

private:
    void takeTurn() {
        ++turns;
        if (onTurn) {
            auto act = std::move(onTurn);
            onTurn = nullptr;
            act(*this);
        }
    }
    std::vector<int>& deleted;
};

enum class Loop { Update, Animate };

struct LeaveCase {
    std::string name;
    Loop loop;
    int objects;
    // The object, by order of adding, whose turn makes the victims leave.
    int actor;
    std::vector<int> victims;
    // Through removeObject, the test keeping what it hands back, rather than leaveScene.
    bool handBack = false;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class SceneLoopLeaveTest : public ::testing::TestWithParam<LeaveCase> {
protected:
    void runLoop(Scene& scene) const {
        if (GetParam().loop == Loop::Update) {
            scene.step(0.02f);
        } else {
            scene.animateAll(0.02f);
        }
    }

    SceneRig rig;
    std::vector<int> deleted;
};

TEST_P(SceneLoopLeaveTest, EveryOtherObjectHasExactlyOneTurn) {
    const LeaveCase& c = GetParam();
    auto scene = rig.makeScene();
    std::vector<TurnTaker*> added;
    for (int i = 0; i < c.objects; ++i) {
        std::unique_ptr<SceneObject> o = std::make_unique<TurnTaker>(i, deleted);
        added.push_back(static_cast<TurnTaker*>(o.get()));
        ASSERT_TRUE(scene->addObject(o));
    }
    const auto isVictim = [&c](int id) { return std::find(c.victims.begin(), c.victims.end(), id) != c.victims.end(); };

    std::vector<std::unique_ptr<SceneObject>> handedBack;
    added[static_cast<std::size_t>(c.actor)]->onTurn = [&](TurnTaker& self) {
        for (int victim : c.victims) {
            TurnTaker& v = *added[static_cast<std::size_t>(victim)];
            if (c.handBack) {
                handedBack.push_back(scene->removeObject(v.objectIndex));
                ASSERT_EQ(handedBack.back().get(), &v);
            } else {
                scene->leaveScene(v);
            }
        }
        // Whatever left stays alive until the loop is over.
        self.touchedAfterLeaving = true;
        EXPECT_TRUE(deleted.empty());
    };
    runLoop(*scene);

    for (int i = 0; i < c.objects; ++i) {
        if (isVictim(i) && !c.handBack) continue;  // deleted
        // A victim whose turn had not come yet when it left gets none.
        const int expected = isVictim(i) && i > c.actor ? 0 : 1;
        EXPECT_EQ(added[static_cast<std::size_t>(i)]->turns, expected) << "object " << i;
    }
    std::vector<int> expectDeleted;
    if (!c.handBack) expectDeleted = c.victims;
    std::sort(deleted.begin(), deleted.end());
    std::sort(expectDeleted.begin(), expectDeleted.end());
    EXPECT_EQ(deleted, expectDeleted);

    // The table stays whole: indices equal to slots, and a second loop reaches everyone
    // left exactly once more.
    ASSERT_EQ(scene->objectCount(), c.objects - static_cast<int>(c.victims.size()));
    ASSERT_EQ(scene->collidableCount(), scene->objectCount());
    for (int i = 0; i < scene->objectCount(); ++i) {
        EXPECT_EQ(scene->object(i)->objectIndex, i);
        EXPECT_EQ(scene->collidable(i)->movingIndex, i);
    }
    std::vector<int> before;
    for (int i = 0; i < scene->objectCount(); ++i) before.push_back(static_cast<TurnTaker*>(scene->object(i))->turns);
    runLoop(*scene);
    for (int i = 0; i < scene->objectCount(); ++i) {
        EXPECT_EQ(static_cast<TurnTaker*>(scene->object(i))->turns, before[static_cast<std::size_t>(i)] + 1);
    }
}

std::vector<LeaveCase> leaveCases() {
    std::vector<LeaveCase> cases;
    for (Loop loop : {Loop::Update, Loop::Animate}) {
        const std::string prefix = loop == Loop::Update ? "update_" : "animate_";
        const auto add = [&](const char* name, int objects, int actor, std::vector<int> victims, bool handBack) {
            cases.push_back({prefix + name, loop, objects, actor, std::move(victims), handBack});
        };
        add("itself_from_the_middle", 6, 2, {2}, false);
        add("itself_first", 6, 0, {0}, false);
        add("itself_last", 6, 5, {5}, false);
        add("only_object", 1, 0, {0}, false);
        add("one_that_had_its_turn", 6, 3, {1}, false);
        add("one_still_waiting", 6, 1, {4}, false);
        add("the_last_still_waiting", 6, 1, {5}, false);
        add("itself_and_others_on_both_sides", 7, 3, {5, 3, 0, 6}, false);
        add("everyone", 5, 2, {0, 1, 2, 3, 4}, false);
        add("handed_back_had_its_turn", 6, 4, {0, 2}, true);
        add("handed_back_itself_and_one_waiting", 6, 2, {2, 3}, true);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneLoopLeaveTest, ::testing::ValuesIn(leaveCases()),
                         [](const auto& info) { return info.param.name; });

TEST(SceneLoops, LeavingOutsideALoopDeletesAtOnceAndAStrangerIsLeftAlone) {
    SceneRig rig;
    std::vector<int> deleted;  // outlives the Scene, whose end deletes the rest
    auto scene = rig.makeScene();
    std::unique_ptr<SceneObject> first = std::make_unique<TurnTaker>(0, deleted);
    std::unique_ptr<SceneObject> second = std::make_unique<TurnTaker>(1, deleted);
    SceneObject& kept = *second;
    ASSERT_TRUE(scene->addObject(first));
    ASSERT_TRUE(scene->addObject(second));

    scene->leaveScene(*scene->object(0));
    EXPECT_EQ(deleted, std::vector<int>{0});
    ASSERT_EQ(scene->objectCount(), 1);
    EXPECT_EQ(scene->object(0), &kept);
    EXPECT_EQ(kept.objectIndex, 0);

    // Not in this table, or carrying an index of a slot it does not hold.
    TurnTaker stranger(2, deleted);
    stranger.objectIndex = 0;
    scene->leaveScene(stranger);
    EXPECT_EQ(scene->objectCount(), 1);
    EXPECT_EQ(deleted, std::vector<int>{0});
}

TEST(SceneLoops, ObjectsAddedDuringALoopHaveTheirTurnInIt) {
    SceneRig rig;
    std::vector<int> deleted;  // outlives the Scene, whose end deletes the rest
    auto scene = rig.makeScene();
    std::unique_ptr<SceneObject> o = std::make_unique<TurnTaker>(0, deleted);
    auto& spawner = static_cast<TurnTaker&>(*o);
    ASSERT_TRUE(scene->addObject(o));
    TurnTaker* child = nullptr;
    spawner.onTurn = [&](TurnTaker&) {
        std::unique_ptr<SceneObject> made = std::make_unique<TurnTaker>(1, deleted);
        child = static_cast<TurnTaker*>(made.get());
        // The new one leaves again on its own turn, within the same loop.
        child->onTurn = [&](TurnTaker& self) { scene->leaveScene(self); };
        ASSERT_TRUE(scene->addObject(made));
    };
    scene->animateAll(0.02f);
    EXPECT_EQ(spawner.turns, 1);
    EXPECT_EQ(deleted, std::vector<int>{1});
    EXPECT_EQ(scene->objectCount(), 1);
}

}  // namespace
}  // namespace world
