// RegisterObjectTypes: gives every object class of this build its row in the
// object-type table.  The one place that knows all the object folders, as
// the program entry is the one place that starts them all.
#ifndef KV_SHELL_OBJECTTYPES_H
#define KV_SHELL_OBJECTTYPES_H

// Fills the factories of the table's rows whose classes are built; harmless
// twice.
void RegisterObjectTypes();

#endif
