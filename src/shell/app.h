// Program entry: start sequence, main loop and stop.
#pragma once

// Runs the program; portable selects the portable build's configuration folder.
int jarvelle_main(int argc, char **argv, bool portable);
