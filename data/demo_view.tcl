# The demo's opening view: looking north-east over the ridge, heights
# exaggerated three times, on a dark background.
kv posable set Window.main xyzphs 18000 14000 900 50 20 0.028
kv posable set Window.main Hxyzphs 18000 14000 900 50 20 0.028
.glwindow setHeightExaggeration 3
.glwindow bgcolor #101828
# The light's handle, lower right: drag it with button 1 to turn the light.
set widgetLighting 1
