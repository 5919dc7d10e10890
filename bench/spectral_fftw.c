/* The spectral jobs of bench/spectral.sh written directly on FFTW, as a
 * speed-minded user would: read raw float64 samples, cut d segments of n
 * points at the starts sigplug uses, weight them with the periodic Hann
 * window, transform, average and write the n bins as raw float64 (complex
 * bins as real, imaginary pairs).
 *   spectral_fftw psd|cross|coherence c2c|r2c estimate|measure N D OUT X [Z]
 * psd is the density at rate 1 (sigplug's PSD), cross the cross spectrum X
 * conj(Z) scaled as a power spectrum, coherence the magnitude-squared
 * coherence. Planning is part of the run, as it is of a process. */
#include <fftw3.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static double* readSamples(const char* path, int64_t* count)
{
    FILE* f = fopen(path, "rb");
    if (f == NULL || fseek(f, 0, SEEK_END) != 0) {
        perror(path);
        exit(2);
    }
    *count = ftell(f) / 8;
    rewind(f);
    double* x = malloc(*count * sizeof *x);
    if (x == NULL || fread(x, sizeof *x, *count, f) != (size_t)*count) {
        perror(path);
        exit(2);
    }
    fclose(f);
    return x;
}

/* One transform of a windowed segment: its n bins in re, im (the upper half
 * mirrored from the lower one for a real-to-complex plan). */
typedef struct {
    int n, real;
    fftw_plan plan;
    double* in;         /* n reals, or n complex values */
    fftw_complex* out;  /* n bins, or n / 2 + 1 */
} Transform;

static void makeTransform(Transform* t, int n, int real, unsigned flags)
{
    t->n = n;
    t->real = real;
    t->in = fftw_alloc_real(real ? n : 2 * n);
    t->out = fftw_alloc_complex(real ? n / 2 + 1 : n);
    t->plan = real ? fftw_plan_dft_r2c_1d(n, t->in, t->out, flags)
                   : fftw_plan_dft_1d(n, (fftw_complex*)t->in, t->out, FFTW_FORWARD, flags);
}

static void transform(Transform* t, const double* x, const double* w, double* re, double* im)
{
    const int n = t->n;
    if (t->real) {
        for (int j = 0; j < n; ++j)
            t->in[j] = x[j] * w[j];
    } else {
        for (int j = 0; j < n; ++j) {
            t->in[2 * j] = x[j] * w[j];
            t->in[2 * j + 1] = 0.0;
        }
    }
    fftw_execute(t->plan);
    const int stored = t->real ? n / 2 + 1 : n;
    for (int k = 0; k < stored; ++k) {
        re[k] = t->out[k][0];
        im[k] = t->out[k][1];
    }
    for (int k = stored; k < n; ++k) {
        re[k] = re[n - k];
        im[k] = -im[n - k];
    }
}

int main(int argc, char** argv)
{
    if (argc < 7) {
        fprintf(stderr, "usage: spectral_fftw psd|cross|coherence c2c|r2c estimate|measure N D OUT X [Z]\n");
        return 2;
    }
    const char* job = argv[1];
    const int two = strcmp(job, "psd") != 0;
    if (two && argc < 9) {
        fprintf(stderr, "spectral_fftw: %s needs X and Z\n", job);
        return 2;
    }
    const int real = strcmp(argv[2], "r2c") == 0;
    const unsigned flags = strcmp(argv[3], "measure") == 0 ? FFTW_MEASURE : FFTW_ESTIMATE;
    const int n = atoi(argv[4]);
    const int d = atoi(argv[5]);
    int64_t rows = 0, zRows = 0;
    double* x = readSamples(argv[7], &rows);
    double* z = two ? readSamples(argv[8], &zRows) : NULL;
    if (n < 1 || n > rows || d < 1 || (two && zRows < rows)) {
        fprintf(stderr, "spectral_fftw: wrong sizes\n");
        return 2;
    }

    double* w = malloc(n * sizeof *w);
    double s1 = 0, s2 = 0;
    for (int j = 0; j < n; ++j) {
        w[j] = 0.5 - 0.5 * cos(2 * M_PI * j / n);
        s1 += w[j];
        s2 += w[j] * w[j];
    }
    Transform t;
    makeTransform(&t, n, real, flags);
    double* xRe = malloc(n * sizeof *xRe);
    double* xIm = malloc(n * sizeof *xIm);
    double* zRe = malloc(n * sizeof *zRe);
    double* zIm = malloc(n * sizeof *zIm);
    double* sum = calloc(3 * n, sizeof *sum);     /* |X|^2, or cross re and im */
    double* power = calloc(2 * n, sizeof *power); /* |X|^2 and |Z|^2 for coherence */
    for (int i = 0; i < d; ++i) {
        const int64_t start = i == 0 ? 0 : (rows - n) * i / (d - 1);
        transform(&t, x + start, w, xRe, xIm);
        if (!two) {
            for (int k = 0; k < n; ++k)
                sum[k] += xRe[k] * xRe[k] + xIm[k] * xIm[k];
            continue;
        }
        transform(&t, z + start, w, zRe, zIm);
        for (int k = 0; k < n; ++k) {
            sum[2 * k] += xRe[k] * zRe[k] + xIm[k] * zIm[k];
            sum[2 * k + 1] += xIm[k] * zRe[k] - xRe[k] * zIm[k];
            power[k] += xRe[k] * xRe[k] + xIm[k] * xIm[k];
            power[n + k] += zRe[k] * zRe[k] + zIm[k] * zIm[k];
        }
    }

    int64_t values = n;
    if (strcmp(job, "psd") == 0) {
        for (int k = 0; k < n; ++k)
            sum[k] /= 0.5 * d * s2;
    } else if (strcmp(job, "cross") == 0) {
        values = 2 * n;
        for (int k = 0; k < 2 * n; ++k)
            sum[k] /= 0.5 * d * s1 * s1;
    } else {
        for (int k = 0; k < n; ++k)
            sum[k] = (sum[2 * k] * sum[2 * k] + sum[2 * k + 1] * sum[2 * k + 1]) / (power[k] * power[n + k]);
    }
    FILE* out = fopen(argv[6], "wb");
    if (out == NULL || fwrite(sum, sizeof *sum, values, out) != (size_t)values || fclose(out) != 0) {
        perror(argv[6]);
        return 2;
    }
    fftw_destroy_plan(t.plan);
    return 0;
}
