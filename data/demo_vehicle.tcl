# The vehicle demo: an underwater vehicle driven in a figure-eight over the
# middle of the demo seafloor, 150 m above the bottom, from this script.
# "kv newobject Hugin" makes it; a sub-window that follows it opens at the
# next idle pass, and its trail of the last 30 positions fades behind it.
# Source this after loading data/demo.zeb; "set ::driving 0" stops it.
# Positions are in the scene's coordinates: metres east, north and up from
# the seafloor's local origin (500000, 7000000, -4500).
kv newobject Hugin auv 18000 15000 0
set ::driving 1
set ::step 0
proc driveVehicle {} {
    if {!$::driving} return
    set t [expr {$::step / 200.0}]
    set x [expr {18000.0 + 8000.0 * sin($t)}]
    set y [expr {15000.0 + 5000.0 * sin(2.0 * $t)}]
    # The seafloor's height under the vehicle, from the terrain itself.
    set bottom [kv tellObject seafloor getat $x $y]
    if {$bottom > -1e6} {
        kv posable set Object.auv xyz $x $y [expr {$bottom + 150.0}]
    }
    incr ::step
    after 50 driveVehicle
}
driveVehicle
