// Every word whole and every control in reach, in every language, on the browser play page at 1440 × 900,
// with and without Larger text (e2e/support/textFit.ts).
import { describeTextFit } from '../support/textFit';

describeTextFit(['play page 1440 × 900', 'play page 1440 × 900 with Larger text']);
