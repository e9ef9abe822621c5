// The colour-table editor's drawing of a table into the script's canvas.
#include <gtest/gtest.h>

#include <string>
#include <tcl.h>

#include "TestInterp.h"
#include "shell/ClutEditor.h"
#include "textures/Clut.h"

// Replaces the Tcl commands the drawing calls with recorders sharing one global list, so both the
// text and the order of the calls are compared.
TEST(ClutEditor, TableCanvasCommands) {
    TestInterp interp;
    // Stand-ins for the editor's widgets record what they are asked.
    ASSERT_EQ(Tcl_Eval(interp,
                       "set log {}\n"
                       "proc .cluted.ed.max args {lappend ::log [linsert $args 0 max]}\n"
                       "proc .cluted.ed.min args {lappend ::log [linsert $args 0 min]}\n"
                       "proc .cluted.ed.clut args {lappend ::log [linsert $args 0 clut]}\n"),
              TCL_OK)
        << Tcl_GetStringResult(interp);
    Clut clut;
    // Leaves one blue entry at 0, so the inserts below make a table spanning 0 to 200.
    clut.ResetToSingle();
    clut.Insert(new ClutEntry(100, 255, 0, 16, 255));
    clut.Insert(new ClutEntry(200, 1, 2, 3, 255));
    ClutEditor::DrawTableCanvas(clut, 0, 0, "ed");
    Tcl_Eval(interp, "join $log \\n");
    std::string log = Tcl_GetStringResult(interp);
    // The limits lie a tenth of the range, 20, beyond each end. Height 100 falls at (220 - 100) /
    // 240 x 500 = 250. Each band reaches down to the entry below; the outer two fill the margins.
    EXPECT_EQ(log,
              "max configure -text 220.000000\n"
              "min configure -text -20.000000\n"
              "clut create rectangle 0 458.333333 50 500.000000 -fill #0000ff -tags t0.000000\n"
              "clut create rectangle 0 250.000000 50 458.333333 -fill #ff0010 -tags t100.000000\n"
              "clut create rectangle 0 0.000000 50 250.000000 -fill #010203 -tags t200.000000");
}
