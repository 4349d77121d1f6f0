/*
 * Program entry; the exit code is whatever run answers.
 */
#include "host/app/run.h"

int main(int argc, char** argv) { return zsw::run(argc, argv); }
