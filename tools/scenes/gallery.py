"""The swipe image gallery: its home screen and three example screens.

"Gallery" is the home: a cross-fading gallery of six pictures with paging dots, Previous and
Next, a caption, and buttons to the other screens and back to the main menu. "GalleryXY" shows
the two-axis galleries and the strips, "Gallery3D" the swipe controls on 3D objects, and
"GalleryCredits" the credits rolls with their borders, the backdrop and the turning displays.

The galleries are immediate-mode GUI drawn over the UI canvas (960 x 540 units). A display's
plane is centred on the screen and moved by `matrixPosition` (x right, y down, in pixels); the
canvas has its origin at the centre with y up. Navigation buttons are canvas buttons that load
a scene (HOGbuttonLoadLevel), kept off the galleries' input areas.
"""
from scenelib import *

PICTURES = ["gallery%d" % n for n in range(1, 7)]
PICTURE_SIZE = [480, 320]
DOTS = ["dot", "dot_active"]
CREDITS = ["credits%d" % n for n in range(1, 5)]
CREDITS_SIZE = [360, 200]
CLICK = "buttonclick"
BACKGROUND = (0.07, 0.09, 0.18, 1)
GOLD = (1, 0.85, 0.2, 1)
HINT = (0.8, 0.85, 1, 0.9)


def nav(name, text, scene, x, y, w=190, h=48, sprite="button_gold", size=22):
    """A canvas button that loads `scene` (the same wiring as the main menu's gallery button)."""
    path = "Canvas/Nav/" + name
    return with_components(button(name, text, path, "Press", x=x, y=y, w=w, h=h, size=size, sprite=sprite),
                           comp("HOGbuttonLoadLevel", levelName=scene, soundClick="click", soundSource=CLICK, delay=0.2))


def frame(name, x, y, w, h, pad=6):
    """A plain frame behind a gallery, around the picture centred at canvas point (x, y)."""
    return panel(name, x=x, y=y, w=w + 2 * pad, h=h + 2 * pad, color=(0.28, 0.34, 0.58, 1))


def common(title, buttons, extra_ui=(), title_y=240, backdrop=True):
    """The camera, the click sound and the canvas: backdrop (none where the world shows), title,
    extra widgets and the navigation buttons under "Canvas/Nav"."""
    back = [panel("Background", color=BACKGROUND, stretch=True)] if backdrop else []
    return [
        camera(background=BACKGROUND),
        sound(CLICK, "click"),
        obj("BackKey", [comp("BackKey", scene="MainMenu")]),  # back: the main menu
    ], canvas(children=back + [
        label("Title", title, 0, title_y, 380, 50, size=32, color=GOLD),
    ] + list(extra_ui) + [obj("Nav", [rect(stretch=True)], buttons)])


# ---------------------------------------------------------------- Gallery (home)

def home():
    # The picture is drawn 420 x 280 with its top 75 pixels from the top of the screen; the
    # Previous / dots / Next row sits under it (plane y 95 to 125).
    img_rect = [-210, -190, 420, 280]
    head, ui = common("Picture Gallery", [
        # In the top corners, clear of the GUI's Previous and Next under the picture on any screen.
        nav("XYButton", "Two-Axis", "GalleryXY", -375, 236, w=170, h=44, size=20),
        nav("ThreeDButton", "3D Objects", "Gallery3D", -375, 170, w=170, h=44, size=20),
        nav("CreditsButton", "Credits", "GalleryCredits", 375, 236, w=170, h=44, size=20),
        nav("MainMenuButton", "Main Menu", "MainMenu", 375, 170, w=170, h=44, size=20, sprite="button_blue"),
    ], extra_ui=[
        frame("Frame", 0, 55, 420, 280),
        with_components(label("Caption", "Picture 1 of 6", 0, -150, 400, 36, size=24),
                        comp("gallery.GalleryCaption", swipeCtrl="Gallery")),
        label("Hint", "Swipe the picture, tap its edges or use Previous and Next", 0, -178, 700, 26, size=16, color=HINT),
    ], title_y=243)
    return head + [ui, obj("Gallery", [
        comp("gallery2.SwipeControl", startValue=0, currentValue=0),
        comp("gallery2.ImageDisplay", img=PICTURES, imgSize=PICTURE_SIZE, imgRect=img_rect, matrixPosition=[0, -5, 0],
             dot=DOTS, dotSize=[16, 16], dotRelativeCenterPos=[0, 160]),
        comp("gallery2.ExamplePrevNext"),
    ])]


# ---------------------------------------------------------------- GalleryXY

def xy_column(name, ns, centre, size=(180, 120)):
    """A column of pictures on the y axis of a two-axis control; dots to its right."""
    w, h = size
    return obj(name, [
        comp(ns + ".SwipeControlXY"),
        comp(ns + ".ImageDisplayXYVertical", img=PICTURES, imgSize=PICTURE_SIZE, imgRect=[-w / 2, -h / 2, w, h],
             matrixPosition=[centre[0] - 480, centre[1] - 270, 0], dot=DOTS, dotSize=[14, 14]),
    ])


def strip(name, ns, centre, thumb=(80, 54), gap=8):
    """Pictures side by side without fading: one before the current one and three after it."""
    w, h = thumb
    return obj(name, [
        comp(ns + ".SwipeControl"),
        comp(ns + ".ImageDisplayNoFade", img=PICTURES, imgSize=PICTURE_SIZE, imgRect=[-w / 2, -h / 2, w, h],
             distanceBetweenImages=gap, numberOfImagesVisibleLeft=1, numberOfImagesVisibleRight=3,
             matrixPosition=[centre[0] - 480, centre[1] - 270, 0], dot=DOTS, dotSize=[10, 10]),
    ])


def xy():
    head, ui = common("Two-Axis Galleries", [
        nav("BackButton", "Gallery", "Gallery", -385, 236, w=160, h=40, size=20),
        nav("MainMenuButton", "Main Menu", "MainMenu", 385, 236, w=160, h=40, size=20, sprite="button_blue"),
    ], extra_ui=[
        frame("LeftFrame", -330, 95, 180, 120, pad=6),
        frame("CentreFrame", 0, 105, 270, 180, pad=6),
        frame("RightFrame", 310, 95, 180, 120, pad=6),
        label("LeftHint", "Swipe up or down", -330, -5, 220, 24, size=16, color=HINT),
        label("CentreHint", "Swipe left or right", 0, -25, 260, 24, size=16, color=HINT),
        label("RightHint", "Swipe up or down", 310, -5, 220, 24, size=16, color=HINT),
        label("StripHint", "Film strips and a reel: drag them sideways", 0, -250, 600, 24, size=16, color=HINT),
    ], title_y=243)
    return head + [ui,
        xy_column("VerticalGallery", "gallery", (150, 175)),
        obj("HorizontalGallery", [
            comp("gallery.SwipeControlXY"),
            comp("gallery.ImageDisplayXYHorizontal", img=PICTURES, imgSize=PICTURE_SIZE, imgRect=[-135, -90, 270, 180],
                 matrixPosition=[0, -105, 0], dot=DOTS, dotSize=[14, 14]),
        ]),
        xy_column("VerticalGallery2", "gallery2", (790, 175)),
        strip("Strip", "gallery", (100, 330)),
        strip("Strip2", "gallery2", (588, 330)),
        obj("Reel", [
            comp("gallery2.SwipeControlXY"),
            comp("gallery2.ImageDisplayXYHorizontal", img=PICTURES, imgSize=PICTURE_SIZE, imgRect=[-252, -28, 84, 56],
                 displayAll=True, expandInputAreaToFullWidth=True, matrixPosition=[0, 170, 0], dot=DOTS, dotSize=[10, 10],
                 dotRelativeCenterPos=[210, 42]),
        ]),
    ]


# ---------------------------------------------------------------- Gallery3D

def spinner(name, position, color):
    """A block with a marker on one face, so that its turn shows; carries a swipe control."""
    return mesh(name, "box", position, scale=(1.3, 1.3, 1.3), color=color,
                extra=[comp("gallery2.SwipeControl", startValue=5, currentValue=5)],
                children=[mesh("Marker", "box", (0, 0, -0.55), scale=(0.35, 0.35, 0.2), color=(1, 1, 1, 1))])


def three_d():
    row_shapes = [("box", (0.95, 0.35, 0.3, 1)), ("sphere", (0.3, 0.6, 0.95, 1)), ("cylinder", (0.35, 0.85, 0.4, 1)),
                  ("capsule", (0.95, 0.8, 0.2, 1)), ("box", (0.75, 0.4, 0.9, 1))]
    row = [mesh("Item%d" % (i + 1), shape, (0, 0, 0), scale=(1.2, 1.2, 1.2), color=col)
           for i, (shape, col) in enumerate(row_shapes)]
    head, ui = common("3D Objects", [
        nav("BackButton", "Gallery", "Gallery", -385, 236, w=160, h=40, size=20),
        nav("MainMenuButton", "Main Menu", "MainMenu", 385, 236, w=160, h=40, size=20, sprite="button_blue"),
    ], extra_ui=[
        label("SpinHint", "Drag across a block's band to spin it", -250, 60, 360, 24, size=16, color=HINT),
        label("TurnHint", "Drag the turntable to turn it", 250, 60, 360, 24, size=16, color=HINT),
        label("RowHint", "Drag anywhere to slide the row: the middle object rises", 0, -250, 600, 24, size=16, color=HINT),
    ], title_y=243, backdrop=False)
    head[0] = camera(position=(0, 3.2, -11), rotation=(12, 0, 0), background=BACKGROUND)
    return head + [ui,
        mesh("Floor", "box", (0, -0.7, 3), scale=(24, 0.2, 12), color=(0.18, 0.22, 0.35, 1)),
        spinner("Spinner1", (-4.2, 5.4, 4), (0.95, 0.55, 0.25, 1)),
        spinner("Spinner2", (-2.2, 3.9, 4), (0.3, 0.75, 0.7, 1)),
        obj("Spinners", [comp("gallery2.Example3D", swipeCtrl=["Spinner1", "Spinner2"])]),
        mesh("Turntable", "cylinder", (3.6, 3.0, 2), scale=(2.2, 0.3, 2.2), color=(0.85, 0.85, 0.9, 1),
             extra=[comp("BoxCollider", size=[1, 8, 1]),
                    comp("gallery2.SwipeControlFor3D", targetObject="Turntable"),
                    comp("gallery2.Example3D2", swipeCtrl="Turntable")],
             children=[mesh("Pillar", "box", (0.3, 2.2, 0), scale=(0.15, 4, 0.15), color=(0.95, 0.35, 0.45, 1)),
                       mesh("Dome", "sphere", (-0.2, 1.8, 0.1), scale=(0.3, 3, 0.3), color=(0.3, 0.6, 0.95, 1))]),
    ] + row + [
        obj("Row", [comp("gallery2.SwipeControl"),
                    comp("gallery2.Example3DObjects", swipeCtrl="Row", obj=["Item%d" % (i + 1) for i in range(5)],
                         minXPos=0, maxXPos=12)]),
    ]


# ---------------------------------------------------------------- GalleryCredits

def turning(name, offset, angle):
    return obj(name, [
        comp("gallery2.SwipeControl"),
        comp("gallery2.ImageDisplay", img=PICTURES, imgSize=PICTURE_SIZE, imgRect=[-60, -40, 120, 80],
             matrixPosition=[offset[0], offset[1], 0], matrixAngle=angle, dot=DOTS, dotSize=[8, 8]),
    ])


def credits():
    head, ui = common("Credits", [
        nav("BackButton", "Gallery", "Gallery", -375, 8, w=180, h=46, size=20),
        nav("MainMenuButton", "Main Menu", "MainMenu", -375, -58, w=180, h=46, size=20, sprite="button_blue"),
    ], title_y=70)
    ui["children"][1]["components"][0]["anchoredPosition"] = [-375, 70]  # the title, in the band
    ui["children"][1]["components"][0]["sizeDelta"] = [200, 50]
    return head + [ui,
        # Behind the other GUI: a square as high as the screen.
        obj("Backdrop", [comp("gallery2.ExampleDisplayBackgroundImg", img="gallery_backdrop")]),
        # The big roll in the middle and a small one on the right, both in the band that the
        # borders leave uncovered.
        obj("Credits", [comp("gallery2.SwipeControl"),
                        comp("gallery2.CreditsDisplay", img=CREDITS, imgSize=CREDITS_SIZE)]),
        obj("SmallCredits", [comp("gallery.SwipeControl"),
                             comp("gallery.CreditsDisplay", img=CREDITS, imgSize=CREDITS_SIZE,
                                  myRect=[-90, -50, 180, 100], matrixPosition=[375, 0, 0])]),
        obj("Borders", [comp("gallery2.ExampleGUIBorders", swipeControl="Credits")]),
        obj("SmallBorders", [comp("gallery.ExampleGUIBorders", swipeCtrl="SmallCredits")]),
        # Turning pictures in three corners, drawn over the borders.
        turning("TurnTopLeft", (-375, -180), 0),
        turning("TurnTopRight", (375, -180), 120),
        turning("TurnBottomRight", (375, 180), 240),
        obj("Turner", [comp("gallery2.ExampleRotateMatrixes", imgDs=["TurnTopLeft", "TurnTopRight", "TurnBottomRight"])]),
    ]


def scene(name):
    return {"Gallery": home, "GalleryXY": xy, "Gallery3D": three_d, "GalleryCredits": credits}[name]()
