#!/usr/bin/env bash
# What a save leaves on disk, as the user finds it after `kv savefile`: the
# new file keeps the replaced file's permissions (each of several modes),
# and a save that fails at its end (the target became a folder or a link
# while it was written) or in its script leaves no temporary file beside the
# target and the old contents as they were.
. "$(dirname "$0")/lib.sh"
mkdir -p "$KV_TMP/saves"
kv_tcl dir="$KV_TMP/saves" <<'TCL'
proc mode {path} { return [format %03o [expr {[file attributes $path -permissions] & 0777}]] }
proc leftovers {} { return [glob -nocomplain -directory $::dir -tails *.tmp*] }
proc contents {path} { set f [open $path]; set t [read $f]; close $f; return $t }

# The replaced file's mode stays, whatever it was and whatever the umask.
foreach m {0640 0600 0604 0755 0660} {
    set target [file join $::dir mode$m.txt]
    set f [open $target w]; puts -nonewline $f old; close $f
    file attributes $target -permissions $m
    kv savefile $target {puts -nonewline $outfile new}
    check "mode-kept $m" [expr {[mode $target] eq [string range $m 1 end] && [contents $target] eq "new"}] \
        "[mode $target] [contents $target]"
}
check no-leftovers-after-saves [expr {[leftovers] eq {}}] [leftovers]

# Saves that fail: each is refused in the caller's words, the target is as
# the script left it (or as it was), and no temporary file stays.
set cases {
    folder-at-commit {file delete $target; file mkdir $target}
                     {Cannot save *: is a folder*} folder
    link-at-commit   {file delete $target; file link -symbolic $target [file join $::dir elsewhere.txt]}
                     {Cannot save *symbolic link*} link
    script-error     {error "the writer gave up"}
                     {Cannot save *the writer gave up*} old
}
set f [open [file join $::dir elsewhere.txt] w]; puts -nonewline $f elsewhere; close $f
foreach {name script said after} $cases {
    set target [file join $::dir $name.txt]
    set f [open $target w]; puts -nonewline $f old; close $f
    set failed [catch {kv savefile $target "puts -nonewline \$outfile new; flush \$outfile; $script"} message]
    check "refused $name" [expr {$failed && [string match $said $message]}] $message
    switch $after {
        folder { set state [expr {[file isdirectory $target] && [glob -nocomplain -directory $target *] eq {}}] }
        link   { set state [expr {[file type $target] eq "link" && [contents $target] eq "elsewhere"}] }
        old    { set state [expr {[contents $target] eq "old"}] }
    }
    check "target-as-left $name" $state [file type $target]
    check "no-temporary-left $name" [expr {[leftovers] eq {}}] [leftovers]
}
puts DONE
exit 0
TCL
expect_done 15
finish
