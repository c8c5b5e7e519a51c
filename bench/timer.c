/* Runs several commands interleaved, many times each, and prints the median
 * wall-clock time of each, its ratio to the first command's, and the largest
 * peak resident memory of its runs.
 *
 *   d88bench_timer RUNS [LABEL DIR [NAME=VALUE...] PROGRAM ARG...] -- [LABEL DIR ...] ...
 *
 * Each command runs in its own directory (the same one every time) with
 * standard output and standard error sent to /dev/null, and with the NAME=VALUE settings put
 * in its environment. Every command runs once untimed first;
 * then each round runs all commands, starting with a different one each
 * round so that no command always follows the same one. A command that does
 * not exit with status 0 stops the measurement.
 *
 * Besides the table it prints one line "median LABEL MILLISECONDS" per
 * command, for scripts.
 */
#define _DEFAULT_SOURCE

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { maxJobs = 32, maxRuns = 10000 };

struct job {
    const char* label;
    const char* dir;
    char** settings;  /* NAME=VALUE words, up to argv */
    char** argv;
    double times[maxRuns];
    long peakKilobytes;
};

static struct job jobs[maxJobs];

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

/* Runs one job once; returns its time in milliseconds, or -1 on failure. */
static double runOnce(struct job* job)
{
    struct rusage usage;
    const double start = now();
    int status = 0;
    const pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return -1;
    }
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        /* Standard error too: the crafted images draw warnings. */
        if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0 || dup2(devNull, STDERR_FILENO) < 0 ||
            chdir(job->dir) != 0) {
            perror(job->label);
            _exit(127);
        }
        close(devNull);
        for (char** setting = job->settings; setting < job->argv; ++setting) {
            putenv(*setting);
        }
        execv(job->argv[0], job->argv);
        perror(job->argv[0]);
        _exit(127);
    }
    if (wait4(pid, &status, 0, &usage) != pid) {
        perror("wait4");
        return -1;
    }
    if (usage.ru_maxrss > job->peakKilobytes) {
        job->peakKilobytes = usage.ru_maxrss;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s: exited with status %d\n", job->label, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return -1;
    }
    return now() - start;
}

static int compare(const void* a, const void* b)
{
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* values, int count)
{
    qsort(values, (size_t)count, sizeof *values, compare);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv)
{
    int runs;
    int jobCount = 0;
    int i;
    int j;
    double medians[maxJobs];

    if (argc < 2 || (runs = atoi(argv[1])) < 1 || runs > maxRuns) {
        fprintf(stderr, "usage: %s RUNS LABEL DIR PROGRAM [ARG...] [-- LABEL DIR PROGRAM [ARG...]]...\n", argv[0]);
        return 2;
    }
    for (i = 2; i < argc;) {
        int end = i;
        while (end < argc && strcmp(argv[end], "--") != 0) {
            ++end;
        }
        if (end - i < 3 || jobCount == maxJobs) {
            fprintf(stderr, "%s: each command needs LABEL DIR PROGRAM (at most %d commands)\n", argv[0], maxJobs);
            return 2;
        }
        jobs[jobCount].label = argv[i];
        jobs[jobCount].dir = argv[i + 1];
        jobs[jobCount].settings = argv + i + 2;
        jobs[jobCount].argv = argv + i + 2;
        while (jobs[jobCount].argv < argv + end && strchr(*jobs[jobCount].argv, '=') != NULL &&
               **jobs[jobCount].argv != '/') {
            ++jobs[jobCount].argv;
        }
        if (jobs[jobCount].argv == argv + end) {
            fprintf(stderr, "%s: %s has no program\n", argv[0], argv[i]);
            return 2;
        }
        argv[end < argc ? end : argc] = NULL;
        ++jobCount;
        i = end + 1;
    }
    if (jobCount == 0) {
        fprintf(stderr, "%s: no command\n", argv[0]);
        return 2;
    }

    for (j = 0; j < jobCount; ++j) {
        if (runOnce(&jobs[j]) < 0) {
            return 1;
        }
    }
    for (i = 0; i < runs; ++i) {
        for (j = 0; j < jobCount; ++j) {
            struct job* job = &jobs[(i + j) % jobCount];
            const double t = runOnce(job);
            if (t < 0) {
                return 1;
            }
            job->times[i] = t;
        }
    }

    printf("%-12s %10s %10s %10s %10s %12s\n", "command", "median ms", "min ms", "max ms", "peak KiB", "x first");
    for (j = 0; j < jobCount; ++j) {
        double lowest = jobs[j].times[0];
        double highest = jobs[j].times[0];
        for (i = 1; i < runs; ++i) {
            lowest = jobs[j].times[i] < lowest ? jobs[j].times[i] : lowest;
            highest = jobs[j].times[i] > highest ? jobs[j].times[i] : highest;
        }
        medians[j] = median(jobs[j].times, runs);
        printf("%-12s %10.3f %10.3f %10.3f %10ld %12.2f\n", jobs[j].label, medians[j], lowest, highest,
               jobs[j].peakKilobytes, medians[j] / medians[0]);
    }
    for (j = 0; j < jobCount; ++j) {
        printf("median %s %.4f\n", jobs[j].label, medians[j]);
        printf("peak %s %ld\n", jobs[j].label, jobs[j].peakKilobytes);
    }
    return 0;
}
