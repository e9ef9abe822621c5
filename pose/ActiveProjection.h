// ActiveProjection: the spec whose GCTP parameters were initialised last.
// Activation and transformation are one two-step sequence: nothing may
// activate another spec between a spec's Activate and its transforms.
#ifndef KV_POSE_ACTIVEPROJECTION_H
#define KV_POSE_ACTIVEPROJECTION_H

class ProjectionSpec;

// Null at start; set by ProjectionSpec::Activate, cleared when that spec is
// destroyed or GCTP refuses its parameters.
extern ProjectionSpec* ActiveProjection;

#endif
