/*
 * Starts routines through a module's coroutine component and follows them in two places: the
 * component's own task list and the task table of CoroutineModule, which has to be started before
 * the module that uses it. Tasks leave the list when they finish or are stopped, and the frames
 * run between the steps give that time to happen. Without CoroutineModule the user's load never
 * ends.
 */
#include <gtest/gtest.h>

#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"

using namespace ormek;
using engine::MakeRoutine;
using engine::Routine;

namespace {

class RoutineUser : public ManagerContorBase<RoutineUser> {
public:
    using ManagerContorBase<RoutineUser>::Load;
    // The component is added before the base Load. With no components, the base Load would already
    // bring the module to LoadEnd, and nothing would make it wait for this one.
    void Load(const Args& agr) override {
        CoroutineComp = AddComp<Module_CoroutineComp>();
        ManagerContorBase<RoutineUser>::Load(agr);
    }
};

Routine Frames(int n) {
    for (int i = 0; i < n; ++i)
        co_yield nullptr;
}

} // namespace

TEST(Module_CoroutineComp, TasksAreListedUntilTheyFinish) {
    engine::TestEngine t;
    auto* root = Manager_ManagerModel::Instance();
    root->StartModule<CoroutineModule>();
    auto* user = root->StartModule<RoutineUser>();
    t.Tick();
    ASSERT_EQ(user->State, ModelBaseState::Start);
    auto shortTask = user->StartCoroutine(Frames(1));
    auto longTask = user->StartCoroutine(Frames(100));
    // A reference to the live list, so the later checks see it change without fetching it again.
    auto& listed = user->CoroutineComp->CoroutineTasks;
    EXPECT_EQ(listed, (std::vector<std::shared_ptr<CoroutineTask>>{shortTask, longTask}));
    t.RunFrames(3);
    EXPECT_EQ(listed, std::vector<std::shared_ptr<CoroutineTask>>{longTask});
    user->CoroutineComp->StopAllCoroutine();
    t.Tick();
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(longTask->Running());
    EXPECT_TRUE(CoroutineModule::Instance()->DataComp->AllTask.empty());
}

// Both routines have 50 steps, so neither can end by itself within two frames; only the stop
// explains why a is gone while b runs on.
TEST(Module_CoroutineComp, StopCoroutineStopsOneTask) {
    engine::TestEngine t;
    auto* root = Manager_ManagerModel::Instance();
    root->StartModule<CoroutineModule>();
    auto* user = root->StartModule<RoutineUser>();
    t.Tick();
    auto a = user->StartCoroutine(Frames(50));
    auto b = user->StartCoroutine(Frames(50));
    user->CoroutineComp->StopCoroutine(a);
    t.RunFrames(2);
    EXPECT_FALSE(a->Running());
    EXPECT_TRUE(b->Running());
    EXPECT_EQ(user->CoroutineComp->CoroutineTasks, std::vector<std::shared_ptr<CoroutineTask>>{b});
}

TEST(Module_CoroutineComp, WithoutRoutineModuleTheModuleNeverStarts) {
    engine::TestEngine t;
    auto* user = Manager_ManagerModel::Instance()->StartModule<RoutineUser>();
    t.RunFrames(2);
    EXPECT_EQ(user->State, ModelBaseState::Loading);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "This Model No LoadEnd:CoroutineModule"));
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "CoroutineModule User but No Load"));
}
