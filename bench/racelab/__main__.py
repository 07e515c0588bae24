from racelab.cli import run

run()
