# The vehicle demo: an underwater vehicle driven across the demo seafloor
# from this script.  "kv newobject Hugin" makes it; a sub-window that
# follows it opens at the next idle pass, and its trail of the last 30
# positions fades behind it.  Source this after loading data/demo.zeb;
# "set ::driving 0" stops it.
kv newobject Hugin auv 0 0 -40
set ::driving 1
set ::step 0
proc driveVehicle {} {
    if {!$::driving} return
    set t [expr {$::step / 20.0}]
    kv posable set Object.auv xyz [expr {400.0 * sin($t)}] [expr {300.0 * sin(2.0 * $t)}] -40
    incr ::step
    after 50 driveVehicle
}
driveVehicle
