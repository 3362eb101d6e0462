// The sorvane executable: the host's main function over the Linux shell.
#include "app/linux_entry.h"

int main(int argc, char** argv) { return sorvane::linux_entry(argc, argv, sorvane::default_starters()); }
