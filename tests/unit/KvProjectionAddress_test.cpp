// kv projection and kv address through a real interpreter: results, messages
// and the tree they leave behind.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tcl.h>

#include "pose/AddressGroups.h"
#include "pose/Addressable.h"
#include "pose/ProjectionSpec.h"
#include "shell/KvCommand.h"

namespace {

// A plain interpreter with the program's kv command.
class KvTree : public ::testing::Test {
protected:
    // The command object is made once and kept for the process, while each test gets its own
    // interpreter. The address tree outlives a test as well, so a test has to delete the nodes it
    // creates or later tests will find them.
    void SetUp() override {
        static KvCommand* kv = new KvCommand();
        interp = Tcl_CreateInterp();
        // A failure here skips the test body, but gtest still calls TearDown, which needs interp
        // to be set already.
        ASSERT_EQ(kv->PackageInit(interp), 0);
    }
    void TearDown() override {
        // The pointer is static and would outlive the interpreter it names, so it is cleared
        // before the interpreter goes.
        KvCommand::KvInterp = nullptr;
        Tcl_DeleteInterp(interp);
    }

    // Runs a script; answers its code and leaves the result in result.
    int Run(const std::string& script) {
        // The interpreter's string is copied because the next evaluation replaces it. On TCL_ERROR
        // the same string holds the error message, so result serves both outcomes.
        int code = Tcl_Eval(interp, script.c_str());
        result = Tcl_GetStringResult(interp);
        return code;
    }

    // Made in SetUp and deleted in TearDown, so a test must not keep it beyond its own body.
    Tcl_Interp* interp = nullptr;
    std::string result;
};

// Compared whole, so the wording, the order of the lines and the final newline all have to match
// what the command answers.
const std::string ProjectionUsage =
    "Incorrect use of projection subcommand.  Usage options:\n"
    "kv projection init\n"
    "kv projection apply <name> <longitude> <latitude>\n"
    "kv projection invert <name> <easting> <northing>\n"
    "kv projection create <parent> <newname> <type> <center_long> <center_lat>\n"
    "kv projection delete <name>\n"
    "kv projection list [<name>]\n";

// Mind the argument order when writing scripts: addchild and removechild take the parent first,
// reparent takes the child first.
const std::string AddressUsage =
    "Incorrect use of address subcommand.  Usage options:\n"
    "kv address create <parent> <newname>\n"
    "kv address delete <name>\n"
    "kv address list [<name>]\n"
    "kv address numchildren <name>\n"
    "kv address type <name>\n"
    "kv address addchild <parent-name> <child-name>\n"
    "kv address removechild <parent-name> <child-name>\n"
    "kv address reparent <child-name> <parent-name>\n";

}  // namespace

// The standard projections stay for the rest of the run once any test has
// made them, so "list builds nothing" is checked in a process of its own
// (the binary run again for this test alone), where nothing has made them
// yet whatever order the tests run in.  The child reports what it saw on
// its error stream and by its exit code.
TEST_F(KvTree, ProjectionListDoesNotBuildButInitDoes) {
    // The flag belongs to the whole process, so its value is saved here and put back after the
    // death test. The "threadsafe" style starts the binary afresh, whereas a plain fork would
    // inherit a tree that an earlier test may have filled.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An EXPECT failure inside the child would not reach the parent, so each finding is added to
    // said, and exit code 0 means that none was made. The empty pattern accepts whatever stands on
    // the error stream. The list checks must precede init, which builds the set. _Exit skips
    // static destructors and exit handlers and need not flush, hence the fflush before it.
    EXPECT_EXIT(
        {
            std::string said;
            if (ProjectionSpec::StandardProjectionsExist()) said += "the standard set exists at start-up\n";
            if (Run("kv projection list") != TCL_OK) said += "list failed: " + result + "\n";
            if (!result.empty()) said += "list answered '" + result + "'\n";
            if (ProjectionSpec::StandardProjectionsExist()) said += "list built the standard set\n";
            if (Run("kv projection init") != TCL_OK || !ProjectionSpec::StandardProjectionsExist())
                said += "init did not build the standard set\n";
            std::fputs(said.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(said.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    // From here on the parent process runs its own init, since what the child built is gone with
    // the child.
    ASSERT_EQ(Run("kv projection init"), TCL_OK);
    EXPECT_EQ(result, "");
    EXPECT_TRUE(ProjectionSpec::StandardProjectionsExist());
    // A second init must add no duplicates, so the number of groups is the same before and after
    // it.
    int count = ProjectionGroup()->GetChildCount();
    ASSERT_EQ(Run("kv projection init"), TCL_OK);
    EXPECT_EQ(ProjectionGroup()->GetChildCount(), count);
    ASSERT_EQ(Run("kv projection list"), TCL_OK);
    // rfind with position 0 can match only at the start, which makes this a "begins with" check.
    // Further children of the group may follow the four standard ones.
    EXPECT_EQ(result.rfind(".PROJECTION.IDENTITY .PROJECTION.UTM .PROJECTION.MERCATOR .PROJECTION.POLAR", 0), 0u)
        << result;
    // A name without a leading dot is found below .PROJECTION, while the full dotted name used
    // further down works as well.
    ASSERT_EQ(Run("kv projection list POLAR"), TCL_OK);
    EXPECT_EQ(result, ".PROJECTION.POLAR.NORTH .PROJECTION.POLAR.SOUTH");
    ASSERT_EQ(Run("kv projection list .PROJECTION.MERCATOR"), TCL_OK);
    EXPECT_EQ(result, ".PROJECTION.MERCATOR.DEFAULT");
}

// No init is run first, so the test expects the standard zone to be found even when it runs alone.
TEST_F(KvTree, ProjectionApplyAndInvert) {
    // Longitude -70 lies in zone 19: (-70 + 180) / 6 is 18.3, rounded down to 18, plus 1. The
    // zone's central meridian is -69, where the easting is 500000, so a point one degree west of
    // it comes out below that, at about 418491.
    ASSERT_EQ(Run("kv projection apply UTM.ZONE19 -70 43"), TCL_OK) << result;
    double e = 0, n = 0;
    ASSERT_EQ(std::sscanf(result.c_str(), "%lf %lf", &e, &n), 2);
    EXPECT_NEAR(e, 418491.36, 0.02);
    EXPECT_NEAR(n, 4761299.92, 0.02);
    // Six decimals each.
    size_t dot1 = result.find('.'), blank = result.find(' '), dot2 = result.rfind('.');
    // The distance counts the dot and six digits: in "418491.358..." the dot is at index 6 and the
    // blank at 13, which gives 7. The second number ends the string, so its distance is taken to
    // the size.
    EXPECT_EQ(blank - dot1, 7u);
    EXPECT_EQ(result.size() - dot2, 7u);

    // The answer of apply is passed on unchanged as the two coordinates, so the output format must
    // also be valid input. The tolerance of 1e-5 degrees, about a metre on the ground, leaves room
    // for the rounding to six decimals.
    ASSERT_EQ(Run("kv projection invert UTM.ZONE19 " + result), TCL_OK);
    double lon = 0, lat = 0;
    ASSERT_EQ(std::sscanf(result.c_str(), "%lf %lf", &lon, &lat), 2);
    EXPECT_NEAR(lon, -70, 1e-5);
    EXPECT_NEAR(lat, 43, 1e-5);

    ASSERT_EQ(Run("kv projection apply .PROJECTION.IDENTITY 1.5 2.5"), TCL_OK);
    EXPECT_EQ(result, "1.500000 2.500000");
    // Words that are no finite decimal numbers are refused.
    for (const char* words : {"abc 7x", "nan inf", "0x3 1", "1 1e400", "{} 1"}) {
        // Each pair is two Tcl words, so the script gets past the argument count and reaches the
        // number check; {} is one empty word. 1e400 is well formed but overflows a double, and
        // 0x3, nan and inf are forms that strtod would accept.
        ASSERT_EQ(Run(std::string("kv projection apply IDENTITY ") + words), TCL_ERROR) << words;
        // The start and the end of the message are checked apart, which leaves the words quoted
        // between them free to vary from pair to pair.
        EXPECT_EQ(result.rfind("Invalid point ", 0), 0u) << result;
        EXPECT_NE(result.find(": the coordinates must be finite decimal numbers."), std::string::npos) << result;
    }
}

TEST_F(KvTree, ProjectionCreateAndDelete) {
    ASSERT_EQ(Run("kv projection create .PROJECTION p UTM -70 43"), TCL_OK) << result;
    EXPECT_EQ(result, ".PROJECTION.p");
    // The cast gives null both for a name that does not resolve and for a node of another class,
    // so the assertion below covers the two cases.
    auto* p = dynamic_cast<ProjectionSpec*>(AddressRoot()->FindAddressable(".PROJECTION.p"));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsReadOnly());
    EXPECT_EQ(p->Kind(), PROJ_UTM);
    EXPECT_EQ(MapProjection::UtmZone(p->Descriptor()), 19);
    // The zone was derived from the centre longitude, so p must agree with UTM.ZONE19. Ten
    // characters are six digits, the dot and three decimals.
    ASSERT_EQ(Run("kv projection apply p -70 43"), TCL_OK);
    EXPECT_EQ(result.substr(0, 10), "418491.358");

    // These two have to be deleted again: the list test expects exactly DEFAULT under MERCATOR and
    // exactly NORTH and SOUTH under POLAR.
    ASSERT_EQ(Run("kv projection create MERCATOR m2 Mercator 10 20"), TCL_OK);
    EXPECT_EQ(result, ".PROJECTION.MERCATOR.m2");
    ASSERT_EQ(Run("kv projection create POLAR s2 Polar 0 -71"), TCL_OK);
    ASSERT_EQ(Run("kv projection delete POLAR.s2"), TCL_OK);
    ASSERT_EQ(Run("kv projection delete MERCATOR.m2"), TCL_OK);

    // Type names are case-sensitive, and a refused create must leave no node behind.
    EXPECT_EQ(Run("kv projection create .PROJECTION q utm -70 43"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid projection type utm.  Must be UTM, Mercator, or Polar.\n");
    EXPECT_EQ(AddressRoot()->Find(".PROJECTION.q"), nullptr);

    ASSERT_EQ(Run("kv projection delete p"), TCL_OK);
    EXPECT_EQ(AddressRoot()->Find(".PROJECTION.p"), nullptr);
    // The message repeats the name as it was typed, not the full dotted name.
    EXPECT_EQ(Run("kv projection delete UTM.ZONE19"), TCL_ERROR);
    EXPECT_EQ(result, "Cannot delete UTM.ZONE19 because it is read-only.\n");
}

TEST_F(KvTree, ProjectionRefusalsAndUsage) {
    EXPECT_EQ(Run("kv projection apply nowhere 1 2"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid projection: nowhere");
    // A group is addressable but no projection.
    EXPECT_EQ(Run("kv projection apply UTM 1 2"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid projection: UTM");
    // A group is refused as "no projection" before any question of its children or of who owns it.
    EXPECT_EQ(Run("kv projection delete .PROJECTION.POLAR"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid projection: .PROJECTION.POLAR");

    const char* usages[] = {"kv projection", "kv projection frob", "kv projection init x",
                            "kv projection apply IDENTITY 1", "kv projection list UTM x",
                            "kv projection create .PROJECTION a UTM 1",
                            "kv projection delete IDENTITY now", "kv projection Apply IDENTITY 1 2"};
    // Missing, unknown and surplus words, and a subcommand in the wrong case, all have to give the
    // same usage text.
    for (const char* script : usages) {
        EXPECT_EQ(Run(script), TCL_ERROR) << script;
        EXPECT_EQ(result, ProjectionUsage) << script;
    }

    // A zone GCTP does not know, or a centre that is no number, makes no
    // projection.
    struct Refusal { const char* script; const char* message; } refusals[] = {
        {"kv projection create .PROJECTION far UTM 200 10",
         "Invalid UTM zone 64 for longitude 200.000000.  Zones are 1 to 60 (longitude -180 to 180).\n"},
        {"kv projection create .PROJECTION far UTM 181 10",
         "Invalid UTM zone 61 for longitude 181.000000.  Zones are 1 to 60 (longitude -180 to 180).\n"},
        {"kv projection create .PROJECTION far Mercator 1e999 0",
         "Invalid centre 1e999 0.  Longitude and latitude must be finite numbers.\n"},
        {"kv projection create .PROJECTION far.x Mercator 0 0", "Invalid name far.x.  Name cannot contain dots."},
        {"kv projection create .PROJECTION {} Mercator 0 0", "Invalid name: a name cannot be empty."},
    };
    // The zone in the message is the longitude plus 180, divided by 6 and rounded down, plus 1:
    // 200 gives 63 + 1 = 64 and 181 gives 60 + 1 = 61.
    for (const Refusal& r : refusals) {
        EXPECT_EQ(Run(r.script), TCL_ERROR) << r.script;
        EXPECT_EQ(result, r.message) << r.script;
        EXPECT_EQ(AddressRoot()->Find(".PROJECTION.far"), nullptr) << r.script;
    }
    // Longitude 180 is the upper edge: the plain division would give 61 here too, yet it must be
    // accepted.
    ASSERT_EQ(Run("kv projection create .PROJECTION edge UTM 180 10"), TCL_OK);
    ASSERT_EQ(Run("kv projection delete edge"), TCL_OK);
    // A spec whose zone GCTP refuses (made by code) says so instead of
    // answering numbers.
    auto* far = new ProjectionSpec("far", false, false);
    // Calling Set directly goes round the longitude check of the create command, which is how a
    // spec with an impossible zone gets into the tree. The delete command at the end of this step
    // disposes of it, so the test must not delete it itself.
    far->Set(PROJ_UTM, 200, 10, 0, 0);
    ProjectionGroup()->AddChild(far->GetAddress());
    EXPECT_EQ(Run("kv projection apply far 200 10"), TCL_ERROR);
    EXPECT_EQ(result, "Projection .PROJECTION.far failed: illegal zone number (status 11).");
    ASSERT_EQ(Run("kv projection delete far"), TCL_OK);

    // A spec some object holds cannot be deleted.
    ASSERT_EQ(Run("kv projection create .PROJECTION held Mercator 0 0"), TCL_OK);
    auto* held = dynamic_cast<ProjectionSpec*>(AddressRoot()->FindAddressable(".PROJECTION.held"));
    ASSERT_NE(held, nullptr);
    // AddUser stands in for an object that uses the projection. Both delete commands must respect
    // it, each with its own wording, and RemoveUser has to follow or the node could not be
    // deleted.
    held->AddUser();
    EXPECT_EQ(Run("kv projection delete held"), TCL_ERROR);
    EXPECT_EQ(result, "Cannot delete held because it is in use.\n");
    EXPECT_EQ(Run("kv address delete .PROJECTION.held"), TCL_ERROR);
    EXPECT_EQ(result, "Cannot delete .PROJECTION.held.  It is in use.");
    held->RemoveUser();
    ASSERT_EQ(Run("kv address delete .PROJECTION.held"), TCL_OK) << result;
    EXPECT_EQ(AddressRoot()->Find(".PROJECTION.held"), nullptr);
}

TEST_F(KvTree, AddressCreateListTypeDelete) {
    // The root is shared with other tests, so the count is taken relative to what is there now.
    // The two refused names below must not change it, which the later check for before + 1 also
    // shows.
    ASSERT_EQ(Run("kv address numchildren toplevel"), TCL_OK);
    int before = std::atoi(result.c_str());
    EXPECT_EQ(Run("kv address create toplevel a.b"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid name a.b.  Name cannot contain dots.");
    EXPECT_EQ(Run("kv address create toplevel {}"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid name: a name cannot be empty.");
    ASSERT_EQ(Run("kv address create toplevel geoTop"), TCL_OK);
    ASSERT_EQ(Run("kv address numchildren toplevel"), TCL_OK);
    EXPECT_EQ(std::atoi(result.c_str()), before + 1);
    // The parent is written with a leading dot here and without one in the next command; both
    // forms name the same node.
    ASSERT_EQ(Run("kv address create .geoTop leaf"), TCL_OK);
    ASSERT_EQ(Run("kv address list geoTop"), TCL_OK);
    EXPECT_EQ(result, ".geoTop.leaf");
    ASSERT_EQ(Run("kv address type .geoTop.leaf"), TCL_OK);
    EXPECT_EQ(result, "Addressable");
    // ZONE3 is one of the standard projections, so they have to exist before its type is asked
    // for.
    ASSERT_EQ(Run("kv projection init"), TCL_OK);
    ASSERT_EQ(Run("kv address type PROJECTION.UTM.ZONE3"), TCL_OK);
    EXPECT_EQ(result, "ProjectionSpec");
    ASSERT_EQ(Run("kv address list"), TCL_OK);
    // Just the beginning is compared, because geoTop and whatever else hangs below the root comes
    // after the fixed groups.
    EXPECT_EQ(result.rfind(".Posable .PROJECTION .Conversion .Animator .Coupling", 0), 0u) << result;

    // Deletion does not cascade: a node with children is refused, the root included, so leaf has
    // to go before geoTop.
    EXPECT_EQ(Run("kv address delete geoTop"), TCL_ERROR);
    EXPECT_EQ(result, "Cannot delete geoTop.  Delete its children first.");
    EXPECT_EQ(Run("kv address delete toplevel"), TCL_ERROR);
    EXPECT_EQ(result, "Cannot delete toplevel.  Delete its children first.");
    ASSERT_EQ(Run("kv address delete geoTop.leaf"), TCL_OK);
    ASSERT_EQ(Run("kv address numchildren geoTop"), TCL_OK);
    EXPECT_EQ(result, "0");
    ASSERT_EQ(Run("kv address delete geoTop"), TCL_OK);
    EXPECT_EQ(AddressRoot()->Find("geoTop"), nullptr);

    // Things owned by the program are not destroyed by command.
    EXPECT_EQ(Run("kv address delete PROJECTION.UTM.ZONE3"), TCL_ERROR);
    EXPECT_EQ(result, "Cannot delete PROJECTION.UTM.ZONE3.  It is owned by the program.");
    EXPECT_EQ(Run("kv address delete Posable.Object"), TCL_ERROR);
}

TEST_F(KvTree, AddressMovesAndErrors) {
    ASSERT_EQ(Run("kv address create toplevel geoA"), TCL_OK);
    ASSERT_EQ(Run("kv address create geoA geoB"), TCL_OK);
    // The node moves from geoA to the root, so the new path must resolve and the old one must not.
    ASSERT_EQ(Run("kv address reparent geoA.geoB toplevel"), TCL_OK) << result;
    EXPECT_NE(AddressRoot()->Find("geoB"), nullptr);
    EXPECT_EQ(AddressRoot()->Find("geoA.geoB"), nullptr);
    // Full names follow the move.
    ASSERT_EQ(Run("kv address list toplevel"), TCL_OK);
    // The blank before the name matters: ".geoA.geoB" contains ".geoB" too, but with no blank in
    // front of it.
    EXPECT_NE(result.find(" .geoB"), std::string::npos);

    // The root is a valid parent, but as a child it is answered as an invalid address.
    EXPECT_EQ(Run("kv address addchild geoA toplevel"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid address: toplevel");
    EXPECT_EQ(Run("kv address reparent nowhere geoA"), TCL_ERROR);
    EXPECT_EQ(result, "Invalid address: nowhere");

    // removechild takes the node out of its own parent, after which no path leads to it.
    ASSERT_EQ(Run("kv address removechild toplevel geoB"), TCL_OK);
    EXPECT_EQ(AddressRoot()->Find("geoB"), nullptr);
    // Reattaching needs a node that resolves; geoB is parentless now, so
    // move geoA below a new child instead and back.
    ASSERT_EQ(Run("kv address create geoA geoC"), TCL_OK);
    EXPECT_EQ(Run("kv address reparent geoA geoA.geoC"), TCL_ERROR);  // would loop
    EXPECT_EQ(Run("kv address reparent toplevel geoA"), TCL_ERROR);
    EXPECT_EQ(Run("kv address addchild geoA.geoC geoA"), TCL_ERROR);  // would loop
    EXPECT_EQ(result, "Cannot add geoA: it would become its own descendant.");
    // A count of 1, geoC alone, shows that the refused moves above changed nothing.
    ASSERT_EQ(Run("kv address numchildren geoA"), TCL_OK);
    EXPECT_EQ(result, "1");

    // A node that has a parent is listed as an alias: its full name follows
    // its own parent, and it leaves the alias's list when it goes.
    ASSERT_EQ(Run("kv address create toplevel geoD"), TCL_OK);
    ASSERT_EQ(Run("kv address create geoD geoE"), TCL_OK);
    // geoE already has geoD as its parent, so geoC gains an alias and the list shows .geoD.geoE,
    // not a path through geoA.
    ASSERT_EQ(Run("kv address addchild geoA.geoC geoD.geoE"), TCL_OK) << result;
    ASSERT_EQ(Run("kv address list geoA.geoC"), TCL_OK);
    EXPECT_EQ(result, ".geoD.geoE");
    // Loops through an alias are refused too.
    EXPECT_EQ(Run("kv address addchild geoD.geoE geoA"), TCL_ERROR);
    EXPECT_EQ(Run("kv address reparent geoA geoD.geoE"), TCL_ERROR);
    EXPECT_EQ(result, "Cannot reparent geoA: it would become its own descendant.");
    // An alias counts as a child, so it blocks the deletion of the node that lists it. Deleting
    // geoE itself then takes it out of geoC's list, and the count falls to 0.
    EXPECT_EQ(Run("kv address delete geoA.geoC"), TCL_ERROR);  // it lists the alias
    ASSERT_EQ(Run("kv address delete geoD.geoE"), TCL_OK);
    ASSERT_EQ(Run("kv address numchildren geoA.geoC"), TCL_OK);
    EXPECT_EQ(result, "0");
    ASSERT_EQ(Run("kv address delete geoD"), TCL_OK);

    // The fixed groups, standard projections and conversion methods stay
    // where the program looks for them; an alias of one may come and go.
    ASSERT_EQ(Run("kv projection init"), TCL_OK);
    struct Refusal { const char* script; const char* message; } refusals[] = {
        {"kv address reparent PROJECTION.UTM.ZONE19 toplevel",
         "Cannot reparent PROJECTION.UTM.ZONE19.  It is read-only."},
        {"kv address reparent PROJECTION geoA", "Cannot reparent PROJECTION.  It is read-only."},
        {"kv address reparent Conversion.BILINEAR geoA", "Cannot reparent Conversion.BILINEAR.  It is read-only."},
        {"kv address removechild toplevel Posable", "Cannot remove Posable.  It is read-only."},
        {"kv address removechild PROJECTION.POLAR PROJECTION.POLAR.NORTH",
         "Cannot remove PROJECTION.POLAR.NORTH.  It is read-only."},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(Run(r.script), TCL_ERROR) << r.script;
        EXPECT_EQ(result, r.message) << r.script;
    }
    // A refusal must also leave the tree as it was, so the parents are compared with the nodes the
    // program's own accessors return.
    EXPECT_EQ(AddressRoot()->Find(".PROJECTION.UTM.ZONE19")->GetParent(), UtmGroup());
    EXPECT_EQ(ProjectionGroup()->GetParent(), AddressRoot());
    EXPECT_EQ(PosableGroup()->GetParent(), AddressRoot());
    EXPECT_NE(AddressRoot()->Find(".Conversion.BILINEAR"), nullptr);
    // NORTH can be removed from geoA, where it is an alias, though removing it from POLAR, its own
    // parent, was refused above. The list of POLAR afterwards shows that its real place was not
    // touched.
    ASSERT_EQ(Run("kv address addchild geoA PROJECTION.POLAR.NORTH"), TCL_OK) << result;
    ASSERT_EQ(Run("kv address removechild geoA PROJECTION.POLAR.NORTH"), TCL_OK) << result;
    ASSERT_EQ(Run("kv address list PROJECTION.POLAR"), TCL_OK);
    EXPECT_EQ(result, ".PROJECTION.POLAR.NORTH .PROJECTION.POLAR.SOUTH");

    // One name only: refused without change.
    for (const char* op : {"addchild", "removechild", "reparent"})
        EXPECT_EQ(Run(std::string("kv address ") + op + " geoA"), TCL_ERROR) << op;
    // With too few names, or an unknown subcommand, the answer is the usage text; "create geoA"
    // gives a parent but no new name.
    const char* usages[] = {"kv address", "kv address type", "kv address create geoA",
                            "kv address frob geoA"};
    for (const char* script : usages) {
        EXPECT_EQ(Run(script), TCL_ERROR) << script;
        EXPECT_EQ(result, AddressUsage) << script;
    }
    // geoC goes first because geoA cannot be deleted while it has a child.
    ASSERT_EQ(Run("kv address delete geoA.geoC"), TCL_OK);
    ASSERT_EQ(Run("kv address delete geoA"), TCL_OK);
}
