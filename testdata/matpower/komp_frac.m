function mpc = komp_frac
%KOMP_FRAC  Five 110 kV buses with fractional shunt compensation and
%   fractional reactive limits, one of which the generator at bus 3 reaches.
mpc.version = '2';
mpc.baseMVA = 100;
%	bus_i	type	Pd	Qd	Gs	Bs	area	Vm	Va	baseKV	zone	Vmax	Vmin
mpc.bus = [
	1	3	0	0	0	0	1	1.03	0	110	1	1.1	0.9;
	2	1	32.5	11.2	0	2.35	1	1	0	110	1	1.1	0.9;
	3	2	18	16.5	0	0	1	1	0	110	1	1.1	0.9;
	4	1	24	8.1	0	6.75	1	1	0	110	1	1.1	0.9;
	5	2	10	2	0	-1.45	1	1	0	110	1	1.1	0.9;
];
%	bus	Pg	Qg	Qmax	Qmin	Vg	mBase	status	Pmax	Pmin
mpc.gen = [
	1	0	0	9999	-9999	1.03	100	1	200	0;
	3	15	0	8.75	-3.5	1.025	100	1	50	0;
	5	20	0	12.25	-6.5	1.01	100	1	50	0;
];
%	fbus	tbus	r	x	b	rateA	rateB	rateC	ratio	angle	status	angmin	angmax
mpc.branch = [
	1	2	0.01	0.04	0.02	0	0	0	0	0	1	-360	360;
	2	3	0.012	0.05	0.015	0	0	0	0	0	1	-360	360;
	2	4	0.015	0.06	0.018	0	0	0	0	0	1	-360	360;
	4	5	0.01	0.045	0.012	0	0	0	0	0	1	-360	360;
	1	4	0.02	0.08	0.025	0	0	0	0	0	1	-360	360;
];
