// Every word whole, in every language, on the browser play page (e2e/support/textFit.ts).
import { describeTextFit } from '../support/textFit';

describeTextFit(['play page 1280 × 800']);
