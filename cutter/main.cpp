#include "cutter.h"

int main(int argc, char** argv)
{
    return runTool(argc, argv);
}
