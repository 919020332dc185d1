// The Testes tab: the visible tests of an exercise beside the program.
export default {
  id: 'tests',
  label: 'Testes',
  hiddenAtStart: true,
  build() {},
  draw() {},
};
