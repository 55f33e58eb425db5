"""The four characters of the game, in the garage's order: their names and body colours. The
garage shows them, the runner levels run them and the driving levels paint their buses in them,
so the character bought is the one that plays."""

CHARACTERS = [
    ("Red Dash", (0.9, 0.22, 0.2, 1)),
    ("Green Sprint", (0.25, 0.75, 0.3, 1)),
    ("Violet Bolt", (0.62, 0.38, 0.88, 1)),
    ("Teal Flash", (0.16, 0.72, 0.72, 1)),
]
