// Every unit test begins from the process-wide state the program starts
// with, whatever order the tests run in (--gtest_shuffle, --gtest_repeat).
// A listener notes that state when the tests begin and puts it back before
// each test: the plain variables and hooks by value, the sounding trees, the
// recorder and the random generator through their reset hooks, the pick
// lists by dropping what a test left registered.  What may rightly stay for
// the run (the mediator chains, the names of the naming tree, the scene) is
// only shown in the report.
// Counters of ids and serial numbers run on, as in the program, so ids stay
// unique over the whole run.
//
// With KV_SHARED_STATE_REPORT set in the environment, the listener also names
// on the error stream each piece of state that a test left changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/LongWork.h"
#include "core/InputMediator.h"
#include "core/PickInteractor.h"
#include "core/Recorder.h"
#include "core/RecorderQuery.h"
#include "core/TclHost.h"
#include "core/UpwardHooks.h"
#include "geodata/ConversionMethod.h"
#include "geodata/Gutm.h"
#include "pose/ActiveProjection.h"
#include "pose/AddressGroups.h"
#include "pose/DottedAddress.h"
#include "scene/Object.h"
#include "pose/PosableStateBase.h"
#include "pose/PoseState.h"
#include "pose/RelationshipManager.h"
#include "scene/Scene3D.h"
#include "pose/SceneClock.h"
#include "scene/VerticalScale.h"
#include "shell/KvCommand.h"
#include "shell/MainWindow.h"
#include "shell/SubWindow.h"
#include "shell/ToglWindow.h"
#include "shell/ViewManager.h"
#include "shell/Window3D.h"
#include "shell/WindowMediator.h"
#include "shell/Zb_Widgets.h"
#include "shell/ZoomInteractor.h"
#include "soundings/SwathStream.h"
#include "soundings/XYZStream.h"
#include "soundings/ZEB_QuadTree.h"
#include "soundings/xyz_LatLong.h"
#include "textures/RandomNumbers.h"
#include "textures/TextureMap.h"

namespace {

// One piece of shared state: a text that shows its value (for the report)
// and how to put back its value of when the tests began.
struct SharedPiece {
    std::string name;
    std::function<std::string()> show;
    std::function<void()> restore;
};

// A value as text; pointers and hooks as addresses.
template <typename T>
std::string Show(const T& value) {
    std::ostringstream text;
    if constexpr (std::is_pointer_v<T>)
        text << reinterpret_cast<const void*>(value);
    else
        text << value;
    return text.str();
}

// A variable (number, pointer, hook): its value now is put back.
template <typename T>
SharedPiece Variable(const char* name, T& variable) {
    const T start = variable;
    return {name, [&variable] { return Show(variable); }, [&variable, start] { variable = start; }};
}

// A piece with its own reset, shown by show.
SharedPiece Reset(const char* name, std::function<std::string()> show, std::function<void()> reset) {
    return {name, std::move(show), std::move(reset)};
}

// A shared sounding tree as text: whether there is one, and its size.
std::string ShowTree(const ZEB_QuadTree* tree) {
    return tree ? "tree of " + std::to_string(tree->NodeCount()) + " nodes" : "no tree";
}

// A mediator chain of the program (report only: singletons join the chains
// on first use and stay for the run, as the servant registry does, so what a
// test leaves there is not known to be its own).
SharedPiece Chain(const char* name, InputMediator& mediator) {
    return {name, [&mediator] { return std::to_string(mediator.Count()) + " interactors"; }, [] {}};
}

// The nine pick lists: pickables a test left registered are removed (they
// are empty when the tests begin, and every pickable of a test is its own).
SharedPiece PickLists() {
    auto show = [] {
        size_t count = 0;
        for (int kind : {1, 2, 4})
            for (int button = 1; button <= 3; ++button) count += PickInteractor::Instance().List(kind, button).size();
        return std::to_string(count) + " pickables" + (PickInteractor::IsEnabled() ? "" : ", disabled");
    };
    auto restore = [] {
        PickInteractor& picks = PickInteractor::Instance();
        for (int kind : {1, 2, 4})
            for (int button = 1; button <= 3; ++button)
                while (!picks.List(kind, button).empty()) picks.Remove(picks.List(kind, button).front());
        PickInteractor::Enable();
    };
    return {"pick lists", show, restore};
}

// The children of a fixed group of the naming tree (report only: names are
// owned by their objects).
SharedPiece Group(const char* name, DottedAddress* group) {
    return {name, [group] { return std::to_string(group->GetChildCount()) + " children"; }, [] {}};
}

// Every piece of shared state, each noting its value now.
std::vector<SharedPiece> SharedPieces() {
    // The mediators and singletons made on first use join the chains and
    // lists when they are made: make them now, so that they belong to the
    // state the tests begin from.
    WindowEventMediator().FrontMediator();
    UserEventMediator();
    PickInteractor::Instance();
    Recorder::Instance();
    RelationshipManager::Instance();
    SceneClock::Instance();
    std::vector<SharedPiece> pieces = {
        // core
        Variable("TclHost::Interp", TclHost::Interp),
        Variable("TclHost::DominantEye", TclHost::DominantEye),
        Reset("long work",
              [] {
                  return std::string(LongWork::Active() ? "active" : "idle") + (LongWorkGate().hold ? " hold" : "") +
                         (LongWorkGate().release ? " release" : "") + (LongWork::GivingUp() ? " giving up" : "");
              },
              [] {
                  LongWorkGate() = LongWorkHooks();
                  LongWork::Forgive();
              }),
        Chain("RootMediator", RootMediator()),
        Chain("WindowEventMediator", WindowEventMediator()),
        Chain("WindowEventMediator front", *WindowEventMediator().FrontMediator()),
        Chain("UserEventMediator", UserEventMediator()),
        PickLists(),
        Reset("recorder",
              [] {
                  const Recorder& r = Recorder::Instance();
                  return "state " + std::to_string(r.GetState()) + " file '" + r.FileName() + "' resolution " +
                         std::to_string(r.Resolution()) + " interp " + Show(r.GetInterp());
              },
              [] { Recorder::Instance().ResetForTests(); }),
        // textures
        Variable("TransparentBlendThreshold", TransparentBlendThreshold),
        Reset("random generator", [] { return GaussianSeedIsPending() ? "normal seed pending" : "seeded"; },
              [] { ResetRandomForTests(); }),
        // scene
        Variable("VerticalScale", VerticalScale),
        Variable("Object::SelectedObject", Object::SelectedObject),
        Variable("ActiveProjection", ActiveProjection),
        Variable("InteractivityHint", InteractivityHint),
        Variable("FrameMilliseconds", FrameMilliseconds),
        Variable("WrapperNestingCount", WrapperNestingCount),
        Variable("FollowWindowQueue::OpenFollowingSubWindow", FollowWindowQueue::OpenFollowingSubWindow),
        Variable("RecorderQuery::Busy", RecorderQuery::Busy),
        Reset("scene", [] { return Show(Scene3D::Instance()); }, [] {}),
        Reset("idle interval", [] { return std::string("(not shown)"); }, [] { FrameGovernor::ResetIdleInterval(); }),
        Reset("scene clock",
              [] { return "rate " + Show(SceneClock::Instance().GetRate()) + " offset " +
                          Show(SceneClock::Instance().GetOffset()); },
              [] {
                  SceneClock::Instance().SetRate(1.0);
                  SceneClock::Instance().SetOffset(0.0);
              }),
        Reset("couplings",
              [] {
                  const RelationshipManager& m = RelationshipManager::Instance();
                  return std::to_string(m.LiveCount()) + " live states, " + std::to_string(m.RegistryCount()) +
                         " relationships";
              },
              [] { RelationshipManager::Instance().SetSceneReadyTest(nullptr); }),
        Group("object names", ObjectGroup()),
        Group("window names", WindowGroup()),
        Group("coupling names", CouplingGroup()),
        Group("animator names", AnimatorGroup()),
        Group("conversion names", ConversionGroup()),
        Group("projection names", ProjectionGroup()),
        // geodata
        Variable("Gutm::HighResFlag", Gutm::HighResFlag),
        Variable("ConversionSceneHooks().get", ConversionSceneHooks().get),
        Variable("ConversionSceneHooks().adopt", ConversionSceneHooks().adopt),
        // soundings
        Reset("XYZStream tree", [] { return ShowTree(XYZStream::SharedTree()); },
              [] { XYZStream::ResetSharedForTests(); }),
        Reset("SwathStream tree and handler",
              [] {
                  return ShowTree(SwathStream::SharedTree()) + " handler '" + SwathStream::SharedHandlerName() +
                         "'";
              },
              [] { SwathStream::ResetSharedForTests(); }),
        Reset("xyz_LatLong tree", [] { return ShowTree(xyz_LatLong::SharedTree()); },
              [] { xyz_LatLong::ResetSharedForTests(); }),
        // shell
        Variable("KvCommand::Instance", KvCommand::Instance),
        Variable("KvCommand::KvInterp", KvCommand::KvInterp),
        Variable("MainWindow::Instance", MainWindow::Instance),
        Variable("WindowMediator::Instance", WindowMediator::Instance),
        Variable("SubWindow::Behavior", SubWindow::Behavior),
        Variable("SubWindow::Count", SubWindow::Count),
        Variable("ToglWindow::PendingWindow", ToglWindow::PendingWindow),
        Variable("ToglWindow::StereoFlag", ToglWindow::StereoFlag),
        Variable("ToglWindow::SsStereoFlag", ToglWindow::SsStereoFlag),
        Variable("ToglWindow::OneEyedFlag", ToglWindow::OneEyedFlag),
        Variable("ToglWindow::BackgroundColour[0]", ToglWindow::BackgroundColour[0]),
        Variable("ToglWindow::BackgroundColour[1]", ToglWindow::BackgroundColour[1]),
        Variable("ToglWindow::BackgroundColour[2]", ToglWindow::BackgroundColour[2]),
        Variable("ViewManager::AnchorFactory", ViewManager::AnchorFactory),
        Variable("Window3D::ViewMovesWithWindow", Window3D::ViewMovesWithWindow),
        Variable("Zb_Widgets::Compass", Zb_Widgets::Compass),
        Variable("Zb_Widgets::HScale", Zb_Widgets::HScale),
        Variable("Zb_Widgets::VScale", Zb_Widgets::VScale),
        Variable("Zb_Widgets::Lighting", Zb_Widgets::Lighting),
        Variable("Zb_Widgets::Shallow", Zb_Widgets::Shallow),
        Variable("ZoomInteractor::zoomInterface", ZoomInteractor::zoomInterface),
    };
    // The view height exaggeration: set back through its setter (which
    // also tells the windows), and no source until a view manager exists.
    const float exaggeration = ViewManager::GetHeightExaggeration();
    pieces.push_back(Reset("height exaggeration", [] { return Show(ViewManager::GetHeightExaggeration()); },
                           [exaggeration] {
                               if (ViewManager::GetHeightExaggeration() != exaggeration)
                                   ViewManager::SetHeightExaggeration(exaggeration);
                               WindowPoseState::SetHeightExaggerationSource(nullptr);
                           }));
    // The process: its locale and working directory.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    pieces.push_back(Reset("locale", [] { return std::string(std::setlocale(LC_ALL, nullptr)); },
                           [locale] { std::setlocale(LC_ALL, locale.c_str()); }));
    char* cwd = getcwd(nullptr, 0);
    const std::string directory = cwd ? cwd : "";
    std::free(cwd);
    auto current = [] {
        char* now = getcwd(nullptr, 0);
        std::string text = now ? now : "";
        std::free(now);
        return text;
    };
    pieces.push_back(Reset("working directory", current, [directory] {
        if (!directory.empty() && chdir(directory.c_str()) != 0) std::perror(directory.c_str());
    }));
    return pieces;
}

// The listener: notes the pieces once, puts them back before every test.
class SharedStateReset : public ::testing::EmptyTestEventListener {
public:
    // Notes the state the tests begin from.
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        pieces = SharedPieces();
        report = std::getenv("KV_SHARED_STATE_REPORT") != nullptr;
    }
    // Puts every piece back (and, for the report, notes how they are).
    void OnTestStart(const ::testing::TestInfo&) override {
        for (SharedPiece& piece : pieces) piece.restore();
        if (!report) return;
        before.clear();
        for (SharedPiece& piece : pieces) before.push_back(piece.show());
    }
    // For the report: names each piece the test left changed.
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (!report) return;
        for (size_t i = 0; i < pieces.size() && i < before.size(); ++i) {
            const std::string after = pieces[i].show();
            if (after != before[i])
                std::fprintf(stderr, "%s.%s left %s changed: %s -> %s\n", test.test_suite_name(), test.name(),
                             pieces[i].name.c_str(), before[i].c_str(), after.c_str());
        }
    }

private:
    std::vector<SharedPiece> pieces;
    std::vector<std::string> before;
    bool report = false;
};

const bool installed = (::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset), true);

}  // namespace
