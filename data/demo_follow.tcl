# The animator demo: a probe that follows the view.  An imitating animator
# moves the probe towards the point the view looks at, 250 m above it, at
# most 40 m on every idle tick; the probe
# turns along its motion and leaves a trail.  Fly the view and watch it
# catch up.  While the animator runs, Up and Down make it faster or slower;
# "kv animator delete probeFollows" stops it.
kv posable set Object.probe s 120
kv posable create .Posable probeOffset
kv posable set probeOffset xyz 0 0 250
kv animator create .Animator probeFollows ImitatingAnimator Object.probe Window.main probeOffset
kv tellObject .Animator.probeFollows effect xyz
kv tellObject .Animator.probeFollows speed 40
