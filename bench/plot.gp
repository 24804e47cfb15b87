# GFLOP/s against the size of a call (its flop count), for the plug-ins, the
# fastest Octave peers and the .m code alone. Called with dat, png and term
# set; dat holds four series per function, then the peak.
set terminal term size 1400,600 font ",11" enhanced
set output png
stats dat index 8 using 1 nooutput
peak = STATS_max
set multiplot layout 1,2 title sprintf("GFLOP/s against flops per call, one BLAS thread (dgemm peak %.1f GFLOP/s)", peak)
set logscale xy
set grid
set key right bottom
set xlabel "flops per call (closed form's chain)"
set ylabel "GFLOP/s"
set yrange [0.001:peak*2]
set format x "10^{%L}"
set format y "%g"
do for [f = 0:1] {
  set title (f == 0 ? "tarvel" : "kemrin")
  plot dat index 4*f   using 1:2 with points pt 7 ps 1.2 title "plug-in, test host", \
       dat index 4*f+1 using 1:2 with points pt 5 ps 1.0 title "plug-in, Octave", \
       dat index 4*f+2 using 1:2 with points pt 9 ps 1.2 title "fastest Octave peer", \
       dat index 4*f+3 using 1:2 with points pt 13 ps 1.0 title ".m code alone", \
       peak with lines dt 2 lc rgb "black" title "dgemm peak"
}
unset multiplot
