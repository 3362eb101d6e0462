// Every word whole, in every language, on the wide strip page with Larger text (e2e/support/textFit.ts).
import { describeTextFit } from '../support/textFit';

describeTextFit(['strip page 612 × 868 with Larger text']);
