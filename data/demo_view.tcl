# The demo's opening view: from the south, turned 10 degrees east, looking
# down 40 degrees over the whole seafloor, heights exaggerated three times,
# on a dark background.  The photo boards in front face this view; the
# curtain stands at the back.
kv posable set Window.main xyzphs 19500 13300 2000 40 10 0.026
kv posable set Window.main Hxyzphs 19500 13300 2000 40 10 0.026
.glwindow setHeightExaggeration 3
.glwindow bgcolor #101828
# The light's handle, lower right: drag it with button 1 to turn the light.
set widgetLighting 1
