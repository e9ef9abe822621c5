#!/usr/bin/env bash
# Framing the view on a manipulator arm or a sample object zooms to the
# body it draws, as it does on a vehicle, not to a 100 m cube round it.
# The view's scale after framing is read back and compared with the one a
# Hugin (10 m long) frames at in the same run: the arm (about 2 m) comes
# closer, the sample's arrow (20 m across) a little farther; framed as
# 100 m cubes both would stand ten times farther than the Hugin.
. "$(dirname "$0")/lib.sh"
kv_use_conf

kv_tcl_file <<'TCL'
proc idOf {name} {
    foreach row [.side.objects get 0 end] {
        lassign [entryFields $row] id n
        if {$n eq $name} {return $id}
    }
}
# The main view's scale once framed on a new object of class, alone in the scene.
proc framedScale {class} {
    clearAll
    kv newobject $class body 500000 6000000 -40
    pause 300
    .glwindow frame [idOf body]
    pause 300
    return [lindex [kv posable get Window.main s] 0]
}
set hugin [framedScale Hugin]
set arm [framedScale arm]
set sample [framedScale SampleObject]
puts "SCALES hugin $hugin arm $arm sample $sample"
check hugin-framed [expr {$hugin > 0}] $hugin
# The arm is a fifth of the Hugin's length; the arrow twice it.
check arm-closer [expr {$arm > 2.5 * $hugin && $arm < 10 * $hugin}] "$arm / $hugin"
check sample-farther [expr {$sample > 0.25 * $hugin && $sample < 0.9 * $hugin}] "$sample / $hugin"
puts DONE
exit 0
TCL
expect_done 3
expect_no_out "bgerror"
finish
