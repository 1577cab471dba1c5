// Program entry: the conductor runs the whole program.
#include "shell/entry/conductor.h"

int main(int argc, char** argv) {
  shell::Conductor conductor;
  conductor.run(argc, argv);
}
